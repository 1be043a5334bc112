# What a reader's system may hold against the program: the shipped file's ELF type, which file
# managers decide by; a disc mounted without the right to run programs; a screen Setup cannot
# paint on; a system without /proc. Those that start an X server or mount a disc do so in
# namespaces of their own.
add_test(NAME e2e_ship_elf_type COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_elf_type.sh
                                        ${CMAKE_BINARY_DIR}/ship)
set_tests_properties(e2e_ship_elf_type PROPERTIES LABELS e2e TIMEOUT 60 FIXTURES_REQUIRED ship
                     SKIP_RETURN_CODE 77)

add_test(NAME e2e_autorun_noexec
         COMMAND ${_own_namespace} ${CMAKE_CURRENT_LIST_DIR}/autorun_noexec.sh
                 ${CMAKE_SOURCE_DIR}/scripts/ship/autorun.sh)
set_tests_properties(e2e_autorun_noexec PROPERTIES LABELS e2e TIMEOUT 60 SKIP_RETURN_CODE 77)

add_test(NAME e2e_screen_depth
         COMMAND ${_own_namespace} ${CMAKE_CURRENT_LIST_DIR}/screen_depth.sh $<TARGET_FILE:Setup>
                 ${CMAKE_BINARY_DIR}/example)
set_tests_properties(e2e_screen_depth PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)

# The shipped file opened from pcmanfm in a bullseye system made once (the mirror only then).
add_test(NAME e2e_ship_file_manager
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_file_manager.sh ${CMAKE_BINARY_DIR}/ship
                 $<TARGET_FILE:Setup>)
set_tests_properties(e2e_ship_file_manager PROPERTIES LABELS e2e TIMEOUT 1200
                     FIXTURES_REQUIRED ship SKIP_RETURN_CODE 77)

# The shipped file where no /proc is mounted, started by a relative path from another folder.
add_test(NAME e2e_ship_no_proc COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_no_proc.sh
                                       ${CMAKE_BINARY_DIR}/ship ${CMAKE_BINARY_DIR}/example)
set_tests_properties(e2e_ship_no_proc PROPERTIES LABELS e2e TIMEOUT 1200 FIXTURES_REQUIRED ship
                     SKIP_RETURN_CODE 77)
