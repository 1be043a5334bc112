# The dialogs, the overwrite question among them, centred over their owners under a window
# manager that frames windows but has not sized their frames yet.
find_library(SETUP_XCB_LIBRARY xcb)
if(SETUP_XCB_LIBRARY)
    add_executable(e2e_unsized_frame_wm ${CMAKE_CURRENT_LIST_DIR}/unsized_frame_wm.cpp)
    target_link_libraries(e2e_unsized_frame_wm PRIVATE ${SETUP_XCB_LIBRARY})
    add_test(NAME e2e_centred_dialogs
             COMMAND ${_own_namespace}
                     ${CMAKE_CURRENT_SOURCE_DIR}/centred_dialogs.sh $<TARGET_FILE:Setup>
                     $<TARGET_FILE:e2e_unsized_frame_wm> ${CMAKE_BINARY_DIR}/example)
    set_tests_properties(e2e_centred_dialogs PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
