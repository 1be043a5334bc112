# One way to declare a test target: setup_add_test(NAME name SOURCES ... LIBS ... LABELS ...).
# Target names start with the layer they test: kernel_, gui_, res_, core_, engine_, ui_,
# app_, tool_ (setup-tool), install_ (whole installations), example_.
# Each GoogleTest case runs in a process of its own, so a GUI scenario is one whole run.
include(GoogleTest)

# Builds the targets of every test labelled threaded, all that the ThreadSanitizer tree runs.
add_custom_target(threaded_tests)

function(setup_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    setup_own_includes(${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if("threaded" IN_LIST T_LABELS)
        add_dependencies(threaded_tests ${T_NAME})
    endif()
    # Each case is named after its target, so `ctest -R engine_` picks a family at once.
    gtest_discover_tests(${T_NAME}
        TEST_PREFIX "${T_NAME}."
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${T_TIMEOUT})
    # Discovery flattens list values (two labels would become a label and a property name), so
    # the labels and the environment are set on the discovered tests by a file of our own.
    # The leak checker of a sanitizer build skips the caches that the font libraries keep.
    set(_env "QT_QPA_PLATFORM=offscreen" "SETUP_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
             "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0"
             ${T_ENV})
    set(_properties "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
    file(WRITE "${_properties}"
         "foreach(_test IN LISTS ${T_NAME}_TESTS)\n"
         "  set_tests_properties(\"\${_test}\" PROPERTIES LABELS \"${T_LABELS}\"\n"
         "                       ENVIRONMENT \"${_env}\")\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_properties}")
endfunction()
