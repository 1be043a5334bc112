# The shipped build's project include. CMake's platform files set the suffixes after the command
# line, so they are set again once the project has begun: every library that Qt's targets look
# for is taken as an archive, but the C library's own.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# Archives without dates, owners or modes, whatever ar's default on the build machine.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
