# setup_add_subdirectories([FIRST folder...]): adds every subfolder of the current folder that
# holds a CMakeLists.txt, in name order; the FIRST ones (what the others share) before the rest.
function(setup_add_subdirectories)
    cmake_parse_arguments(S "" "" "FIRST" ${ARGN})
    foreach(_folder IN LISTS S_FIRST)
        add_subdirectory(${_folder})
    endforeach()
    file(GLOB _entries LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _entries)
    foreach(_folder IN LISTS _entries)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/CMakeLists.txt
           AND NOT _folder IN_LIST S_FIRST)
            add_subdirectory(${_folder})
        endif()
    endforeach()
endfunction()
