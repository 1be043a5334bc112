# The program on a desktop: openbox and the accessibility bus under Xvfb, at scales 1, 1.5
# and 2, with screenshots of every dialog in the build tree.
add_test(NAME e2e_desktop
         COMMAND ${_own_namespace} ${CMAKE_SOURCE_DIR}/tests/xvfb/with-xvfb.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/desktop.sh $<TARGET_FILE:Setup>
                 ${CMAKE_BINARY_DIR}/example ${CMAKE_BINARY_DIR}/screenshots/desktop)
set_tests_properties(e2e_desktop PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77)
