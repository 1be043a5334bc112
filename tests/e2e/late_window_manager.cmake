# A window manager started while Setup's windows are already shown: the dialog in front takes the
# keyboard once framed, at the welcome and at the destination dialog.
foreach(manager openbox xfwm4 mutter kwin icewm fluxbox i3 metacity herbstluftwm cwm jwm bspwm twm xmonad)
    foreach(stage welcome destination)
        add_test(NAME e2e_late_wm_${manager}_${stage}
                 COMMAND ${_own_namespace} ${CMAKE_CURRENT_SOURCE_DIR}/late_window_manager.sh
                         ${manager} ${stage} $<TARGET_FILE:Setup> ${CMAKE_BINARY_DIR}/example)
        set_tests_properties(e2e_late_wm_${manager}_${stage}
                             PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
    endforeach()
endforeach()
