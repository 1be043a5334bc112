# The dialog framework on the real xcb platform under Xvfb, driven by xdotool key presses.
add_executable(platform_xvfb_demo ${CMAKE_CURRENT_LIST_DIR}/platform_xvfb_demo.cpp)
target_link_libraries(platform_xvfb_demo PRIVATE platform_gui)
add_test(NAME e2e_platform_xvfb
         COMMAND ${_own_namespace} ${CMAKE_SOURCE_DIR}/tests/xvfb/with-xvfb.sh
                 ${CMAKE_CURRENT_LIST_DIR}/platform-xvfb.sh $<TARGET_FILE:platform_xvfb_demo>
                 ${CMAKE_BINARY_DIR}/screenshots/e2e-platform)
set_tests_properties(e2e_platform_xvfb PROPERTIES LABELS e2e TIMEOUT 120)
