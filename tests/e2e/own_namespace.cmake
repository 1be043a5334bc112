# Beside X servers that hold the low display numbers without lock files, the compositors'
# display-lost runs pass through tests/xvfb/own-namespace.sh, which keeps their sockets and lock
# files apart and lends the host's /tmp.
add_test(NAME e2e_own_namespace
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/own_namespace.sh $<TARGET_FILE:Setup>
                 ${CMAKE_BINARY_DIR}/example)
set_tests_properties(e2e_own_namespace PROPERTIES LABELS e2e TIMEOUT 240 SKIP_RETURN_CODE 77)
