# setup_layer_includes(<target> <folder>...): lets <target>, and every target that links it,
# include the headers of each <folder> (a path from the repository root, such as platform/kernel)
# as "platform/kernel/paths.h", and nothing else of the source tree. Each folder is staged once as
# <build>/layers/<folder with _ for />/<folder>, a symbolic link to the source folder, and that
# staging directory is the include directory; so an include of a layer that the target does not
# link is not found, and the build refuses it.
function(setup_layer_includes target)
    foreach(_folder IN LISTS ARGN)
        if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${_folder})
            message(FATAL_ERROR "setup_layer_includes(${target}): no folder ${_folder}")
        endif()
        string(REPLACE "/" "_" _stage_name ${_folder})
        set(_stage ${CMAKE_BINARY_DIR}/layers/${_stage_name})
        get_property(_staged GLOBAL PROPERTY SETUP_LAYER_STAGED_${_stage_name} SET)
        if(NOT _staged)
            get_filename_component(_parent ${_stage}/${_folder} DIRECTORY)
            file(MAKE_DIRECTORY ${_parent})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${_folder} ${_stage}/${_folder} SYMBOLIC)
            set_property(GLOBAL PROPERTY SETUP_LAYER_STAGED_${_stage_name} TRUE)
        endif()
        target_include_directories(${target} PUBLIC ${_stage})
    endforeach()
endfunction()

# setup_own_includes(<target>): the folder that declares <target>, for a test, benchmark or fuzz
# target whose sources include their neighbours' headers.
function(setup_own_includes target)
    file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    setup_layer_includes(${target} ${_folder})
endfunction()
