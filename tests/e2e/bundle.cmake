# The self-contained program folder (scripts/bundle.sh), made once from a Release tree of its
# own (only the Setup target is built there) and then checked, installed from in a hostile
# environment, from a disc image, and inside a minimal Debian system.
set(_release ${CMAKE_BINARY_DIR}/release)
set(_bundle ${CMAKE_BINARY_DIR}/bundle)
add_test(NAME e2e_bundle_make
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/bundle.sh ${_release} ${_bundle})
set_tests_properties(e2e_bundle_make PROPERTIES LABELS e2e TIMEOUT 1800 FIXTURES_SETUP bundle)

add_test(NAME e2e_bundle_folder
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/bundle_check.sh ${_bundle} ${CMAKE_BINARY_DIR}/example
                 ${CMAKE_BINARY_DIR}/screenshots/e2e-bundle ${_release} ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_bundle_folder PROPERTIES LABELS e2e TIMEOUT 180
                     FIXTURES_REQUIRED bundle)

add_test(NAME e2e_bundle_disc
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/bundle_disc.sh ${_bundle} ${CMAKE_BINARY_DIR}/example
                 ${CMAKE_BINARY_DIR}/screenshots/e2e-disc)
set_tests_properties(e2e_bundle_disc PROPERTIES LABELS e2e TIMEOUT 180 FIXTURES_REQUIRED bundle
                     SKIP_RETURN_CODE 77)

# The minimal system is kept between runs (debootstrap takes minutes the first time).
add_test(NAME e2e_bundle_minimal_system
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/bundle_minimal_system.sh ${_bundle}
                 ${CMAKE_BINARY_DIR}/example ${CMAKE_BINARY_DIR}/screenshots/e2e-minimal)
set_tests_properties(e2e_bundle_minimal_system PROPERTIES LABELS e2e TIMEOUT 1200
                     FIXTURES_REQUIRED bundle SKIP_RETURN_CODE 77)
