# The real-window matrix: Setup under each window manager readers use, each on an Xvfb of its
# own (sway headless, weston in a window of its Xvfb, both through their XWayland), at scale 1
# (1280x1024) and 2 (2560x1600, Xft.dpi 192), one test per manager and scale so they run side by
# side; screenshots of every dialog per manager under screenshots/window-managers/<manager>
# (<manager>-2x). They run the shipped file where it was built, else the development build
# (window_managers.sh). They mostly wait for windows, so scripts/test.sh runs the label "matrix" with
# more tests at a time than cores.
set(SETUP_WINDOW_MANAGERS openbox xfwm4 mutter metacity kwin icewm fluxbox i3 herbstluftwm cwm jwm
                          bspwm twm xmonad sway weston)
foreach(manager IN LISTS SETUP_WINDOW_MANAGERS)
    foreach(scale 1 2)
        set(_name e2e_wm_${manager})
        if(NOT scale EQUAL 1)
            set(_name ${_name}_${scale}x)
        endif()
        add_test(NAME ${_name}
                 COMMAND ${_own_namespace} ${CMAKE_CURRENT_SOURCE_DIR}/window_managers.sh ${manager}
                         $<TARGET_FILE:Setup> ${CMAKE_BINARY_DIR}/example
                         ${CMAKE_BINARY_DIR}/screenshots/window-managers ${scale})
        # The shipped file where e2e_ship_make built it (after it, where both run).
        set_tests_properties(${_name} PROPERTIES LABELS "e2e;matrix" TIMEOUT 600
                             SKIP_RETURN_CODE 77 DEPENDS e2e_ship_make
                             ENVIRONMENT SETUP_SHIPPED_FILE=${CMAKE_BINARY_DIR}/ship/Setup)
    endforeach()
endforeach()

# Twice the size asked of Qt itself (QT_SCALE_FACTOR=2 in Setup's environment, no Xft.dpi) on
# 2560x1600, under a few managers of the matrix's kinds: a stacking one, a compositing one, a
# tiling one and one with a panel.
foreach(manager openbox mutter i3 icewm)
    set(_name e2e_wm_${manager}_2x_qt)
    add_test(NAME ${_name}
             COMMAND ${_own_namespace} ${CMAKE_CURRENT_SOURCE_DIR}/window_managers.sh ${manager}
                     $<TARGET_FILE:Setup> ${CMAKE_BINARY_DIR}/example
                     ${CMAKE_BINARY_DIR}/screenshots/window-managers 2q)
    set_tests_properties(${_name} PROPERTIES LABELS "e2e;matrix" TIMEOUT 600 SKIP_RETURN_CODE 77
                         DEPENDS e2e_ship_make
                         ENVIRONMENT SETUP_SHIPPED_FILE=${CMAKE_BINARY_DIR}/ship/Setup)
endforeach()
