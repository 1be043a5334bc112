# Makes the deliveries from the example: a plain copy (PLAIN), and a twin (COMPRESSED) whose files
# under Code/ are SZDD-compressed by setup-tool (TOOL), each keeping its own name, with SETUP.INI
# saying so; either or both.
#   cmake -DSOURCE=<example> [-DPLAIN=<dir>] [-DCOMPRESSED=<dir> -DTOOL=<setup-tool>] -P this file
if(NOT SOURCE)
    message(FATAL_ERROR "SOURCE is not set")
endif()
if(COMPRESSED AND NOT TOOL)
    message(FATAL_ERROR "COMPRESSED needs TOOL")
endif()

# Only the delivery's own entries are replaced: the plain folder is also a build folder.
function(copy_delivery target)
    file(REMOVE_RECURSE "${target}/SETUP.INI" "${target}/SETUP.TXT" "${target}/Code")
    file(MAKE_DIRECTORY "${target}")
    file(COPY "${SOURCE}/SETUP.INI" "${SOURCE}/SETUP.TXT" "${SOURCE}/Code" DESTINATION "${target}")
endfunction()

if(PLAIN)
    copy_delivery("${PLAIN}")
endif()

if(COMPRESSED)
    # The twin is written by the publisher's tool from a scratch copy of the delivery alone, and
    # its SETUP.INI updated by it (line 5 the expanded size, line 6 COMPRESSED).
    set(_scratch "${COMPRESSED}.source")
    file(REMOVE_RECURSE "${_scratch}" "${COMPRESSED}")
    copy_delivery("${_scratch}")
    execute_process(COMMAND "${TOOL}" compress "${_scratch}" "${COMPRESSED}" --update-ini
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _errors)
    file(REMOVE_RECURSE "${_scratch}")
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "setup-tool compress failed (status ${_rc}): ${_errors}")
    endif()
endif()
