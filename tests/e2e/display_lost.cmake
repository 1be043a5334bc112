# The X server is killed while the copy holds a half-written file: Setup ends with status 3,
# says why on stderr, and leaves only whole files.
add_test(NAME e2e_display_lost
         COMMAND ${_own_namespace} ${CMAKE_CURRENT_SOURCE_DIR}/display_lost.sh
                 $<TARGET_FILE:Setup> ${CMAKE_BINARY_DIR}/example)
set_tests_properties(e2e_display_lost PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
# The same with Setup on a Wayland compositor's XWayland: the compositor is killed.
foreach(compositor sway weston)
    add_test(NAME e2e_display_lost_${compositor}
             COMMAND ${_own_namespace} ${CMAKE_CURRENT_SOURCE_DIR}/display_lost.sh
                     $<TARGET_FILE:Setup> ${CMAKE_BINARY_DIR}/example ${compositor})
    set_tests_properties(e2e_display_lost_${compositor} PROPERTIES LABELS e2e TIMEOUT 120
                                                                   SKIP_RETURN_CODE 77)
endforeach()
# The X server is killed while the overwrite question is open and the copy waits for it.
add_test(NAME e2e_display_lost_asking
         COMMAND ${_own_namespace} ${CMAKE_CURRENT_SOURCE_DIR}/display_lost_asking.sh
                 $<TARGET_FILE:Setup> ${CMAKE_BINARY_DIR}/example)
set_tests_properties(e2e_display_lost_asking PROPERTIES LABELS e2e TIMEOUT 120
                                                        SKIP_RETURN_CODE 77)
