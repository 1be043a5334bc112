# The built program installs the example delivery under Xvfb, driven by real key presses.
add_test(NAME e2e_install_example
         COMMAND ${_own_namespace} ${CMAKE_SOURCE_DIR}/tests/xvfb/with-xvfb.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/install_example.sh $<TARGET_FILE:Setup>
                 ${CMAKE_BINARY_DIR}/example ${CMAKE_BINARY_DIR}/screenshots/e2e-install)
set_tests_properties(e2e_install_example PROPERTIES LABELS e2e TIMEOUT 120)

# The compressed twin, written by setup-tool: Setup expands every file to the plain example's.
add_test(NAME e2e_install_example_compressed
         COMMAND ${_own_namespace} ${CMAKE_SOURCE_DIR}/tests/xvfb/with-xvfb.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/install_example.sh $<TARGET_FILE:Setup>
                 ${CMAKE_BINARY_DIR}/example-compressed
                 ${CMAKE_BINARY_DIR}/screenshots/e2e-install-compressed
                 ${CMAKE_SOURCE_DIR}/example/Code)
set_tests_properties(e2e_install_example_compressed PROPERTIES LABELS e2e TIMEOUT 120)
