# The real-window matrix: Setup under each window manager readers use, each on an Xvfb of its
# own (sway headless, weston in a window of its Xvfb, both through their XWayland), one test per
# manager so they run side by side; screenshots of every dialog per manager under
# screenshots/window-managers/<manager>.
foreach(manager openbox xfwm4 mutter kwin icewm fluxbox i3 sway weston)
    add_test(NAME e2e_wm_${manager}
             COMMAND ${_own_namespace} ${CMAKE_CURRENT_SOURCE_DIR}/window_managers.sh ${manager}
                     $<TARGET_FILE:Setup> ${CMAKE_BINARY_DIR}/example
                     ${CMAKE_BINARY_DIR}/screenshots/window-managers)
    set_tests_properties(e2e_wm_${manager} PROPERTIES LABELS e2e TIMEOUT 600
                                                      SKIP_RETURN_CODE 77)
endforeach()
