# The shipped file (scripts/ship.sh), built once into <build>/ship from the build root's cache
# and then checked, installed from in minimal Debian systems, from a disc image and in a hostile
# environment. The first build of the root, CMake and Qt takes long (bench/README.md); later
# ones come from the cache. Every test skips with its reason where root, FUSE or the Debian
# mirror are missing, and where the shipped file could not be built.
set(_ship ${CMAKE_BINARY_DIR}/ship)
set(_example ${CMAKE_BINARY_DIR}/example)
set(_compressed ${CMAKE_BINARY_DIR}/example-compressed)
set(_shots ${CMAKE_BINARY_DIR}/screenshots)

# scripts/ship.sh builds with 8 jobs (SETUP_SHIP_JOBS); ctest counts them. Without a cost, ctest
# would start a test of 8 processors only once the small ones left 8 free, and this one heads
# the run's longest chain.
add_test(NAME e2e_ship_make COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_make.sh ${CMAKE_SOURCE_DIR}
                                    ${_ship})
set_tests_properties(e2e_ship_make PROPERTIES LABELS e2e TIMEOUT 5400 FIXTURES_SETUP ship
                     SKIP_RETURN_CODE 77 PROCESSORS 8 COST 10000)

# What scripts/ship.sh refuses before it builds anything; needs neither root nor the cache.
add_test(NAME e2e_ship_arguments COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_arguments.sh
                                         ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_ship_arguments PROPERTIES LABELS e2e TIMEOUT 60)

# The cached steps' keys without the network: the build's own, and others for a snapshot time.
add_test(NAME e2e_ship_cache_keys COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_cache_keys.sh
                                          ${CMAKE_SOURCE_DIR} ${_ship})
set_tests_properties(e2e_ship_cache_keys PROPERTIES LABELS e2e TIMEOUT 300 FIXTURES_REQUIRED ship
                     SKIP_RETURN_CODE 77)

# Built again from the warm cache without the network, in a new folder: the same bytes.
add_test(NAME e2e_ship_reproducible_offline
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_reproducible.sh ${CMAKE_SOURCE_DIR} ${_ship}
                 ${CMAKE_BINARY_DIR}/ship-again)
set_tests_properties(e2e_ship_reproducible_offline PROPERTIES LABELS e2e TIMEOUT 1800
                     FIXTURES_REQUIRED ship SKIP_RETURN_CODE 77)

add_test(NAME e2e_ship_file
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_file.sh ${_ship} ${_example} ${_shots}/e2e-ship-file
                 ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_ship_file PROPERTIES LABELS e2e TIMEOUT 180 FIXTURES_REQUIRED ship
                     SKIP_RETURN_CODE 77)

# One minimal system a test, so that they run side by side; each is kept between runs.
foreach(_suite bullseye bookworm trixie)
    add_test(NAME e2e_ship_${_suite}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_minimal_system.sh ${_suite} ${_ship}
                     ${_example} ${_compressed} ${CMAKE_SOURCE_DIR}/example/Code
                     ${_shots}/e2e-ship-${_suite})
    set_tests_properties(e2e_ship_${_suite} PROPERTIES LABELS e2e TIMEOUT 1200
                         FIXTURES_REQUIRED ship SKIP_RETURN_CODE 77)
endforeach()

add_test(NAME e2e_ship_disc
         COMMAND ${_own_namespace} ${CMAKE_CURRENT_LIST_DIR}/ship_disc.sh ${_ship} ${_example}
                 ${_shots}/e2e-ship-disc)
set_tests_properties(e2e_ship_disc PROPERTIES LABELS e2e TIMEOUT 300 FIXTURES_REQUIRED ship
                     SKIP_RETURN_CODE 77)

add_test(NAME e2e_ship_hostile
         COMMAND ${_own_namespace} ${CMAKE_CURRENT_LIST_DIR}/ship_hostile.sh ${_ship} ${_example}
                 ${_shots}/e2e-ship-hostile)
set_tests_properties(e2e_ship_hostile PROPERTIES LABELS e2e TIMEOUT 180 FIXTURES_REQUIRED ship
                     SKIP_RETURN_CODE 77)

add_test(NAME e2e_ship_screen_reader
         COMMAND ${_own_namespace} ${CMAKE_CURRENT_LIST_DIR}/ship_a11y.sh ${_ship} ${_example}
                 ${_shots}/e2e-ship-screen-reader)
set_tests_properties(e2e_ship_screen_reader PROPERTIES LABELS e2e TIMEOUT 180
                     FIXTURES_REQUIRED ship SKIP_RETURN_CODE 77)

# Chinese and Arabic texts with the system's Noto fonts, where the configuration is the newer
# systems' own.
foreach(_suite bookworm trixie)
    add_test(NAME e2e_ship_fonts_${_suite}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_fonts.sh ${_suite} ${_ship} ${_example}
                     ${_shots}/e2e-ship-fonts-${_suite})
    set_tests_properties(e2e_ship_fonts_${_suite} PROPERTIES LABELS e2e TIMEOUT 1200
                         FIXTURES_REQUIRED ship SKIP_RETURN_CODE 77)
endforeach()

# The unit and GUI tests built with the shipped file's compiler, C library and static Qt, on 4
# jobs; a label of its own, so that a run can leave out or time this second whole suite.
add_test(NAME e2e_ship_root_tests COMMAND ${CMAKE_CURRENT_LIST_DIR}/ship_root_tests.sh
                                          ${CMAKE_SOURCE_DIR} 4)
set_tests_properties(e2e_ship_root_tests PROPERTIES LABELS "e2e;ship_root" TIMEOUT 3600
                     FIXTURES_REQUIRED ship SKIP_RETURN_CODE 77 PROCESSORS 4 COST 5000)
