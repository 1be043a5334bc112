# Makes the two deliveries from the example: a plain copy, and a twin whose files under Code/
# are SZDD-compressed by mscompress, each keeping its own name, with SETUP.INI saying so.
#   cmake -DSOURCE=<example> -DPLAIN=<dir> -DCOMPRESSED=<dir> -DMSCOMPRESS=<tool> -P this file
foreach(_var SOURCE PLAIN COMPRESSED)
    if(NOT ${_var})
        message(FATAL_ERROR "${_var} is not set")
    endif()
endforeach()

# Only the delivery's own entries are replaced: the plain folder is also a build folder.
function(copy_delivery target)
    file(REMOVE_RECURSE "${target}/SETUP.INI" "${target}/SETUP.TXT" "${target}/Code")
    file(MAKE_DIRECTORY "${target}")
    file(COPY "${SOURCE}/SETUP.INI" "${SOURCE}/SETUP.TXT" "${SOURCE}/Code" DESTINATION "${target}")
endfunction()

copy_delivery("${PLAIN}")
if(NOT MSCOMPRESS)
    return()
endif()
copy_delivery("${COMPRESSED}")

# mscompress writes its output beside the input under a name of its own choosing, so each file
# is compressed alone in a scratch folder and the one new file there is moved back over it.
set(_scratch "${COMPRESSED}.scratch")
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${COMPRESSED}/Code/*")
foreach(_file ${_files})
    file(REMOVE_RECURSE "${_scratch}")
    file(MAKE_DIRECTORY "${_scratch}")
    get_filename_component(_name "${_file}" NAME)
    file(COPY "${_file}" DESTINATION "${_scratch}")
    execute_process(COMMAND "${MSCOMPRESS}" "${_name}" WORKING_DIRECTORY "${_scratch}"
                    RESULT_VARIABLE _rc OUTPUT_QUIET)
    file(GLOB _made LIST_DIRECTORIES false "${_scratch}/*")
    list(REMOVE_ITEM _made "${_scratch}/${_name}")
    list(LENGTH _made _count)
    if(NOT _rc EQUAL 0 OR NOT _count EQUAL 1)
        message(FATAL_ERROR "mscompress failed on ${_file} (status ${_rc}, made: ${_made})")
    endif()
    file(RENAME "${_made}" "${_file}")
endforeach()
file(REMOVE_RECURSE "${_scratch}")

# Line 6 of the settings: the files are now compressed. The file is handled as bytes, since
# a text read of CMake drops the carriage returns that end its lines.
set(_uncompressed "0d0a554e434f4d505245535345440d0a")  # CR LF UNCOMPRESSED CR LF
set(_compressed "0d0a434f4d505245535345440d0a")        # CR LF COMPRESSED CR LF
file(READ "${COMPRESSED}/SETUP.INI" _hex HEX)
string(FIND "${_hex}" "${_uncompressed}" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "SETUP.INI of the example has no line UNCOMPRESSED")
endif()
string(REPLACE "${_uncompressed}" "${_compressed}" _hex "${_hex}")
set(_ini "")
string(LENGTH "${_hex}" _length)
math(EXPR _last "${_length} - 2")
foreach(_i RANGE 0 ${_last} 2)
    string(SUBSTRING "${_hex}" ${_i} 2 _byte)
    math(EXPR _code "0x${_byte}")
    if(_code EQUAL 0 OR _code GREATER 127)
        message(FATAL_ERROR "SETUP.INI of the example is not plain ASCII text")
    endif()
    string(ASCII ${_code} _char)
    string(APPEND _ini "${_char}")
endforeach()
file(WRITE "${COMPRESSED}/SETUP.INI" "${_ini}")
