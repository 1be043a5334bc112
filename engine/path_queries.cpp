#include "engine/path_queries.h"

#include "platform/kernel/files.h"

win::BOOL PathExists(const char* name) {
    // Only an entry that is there: a missing folder above it or a denied look is no file to
    // ask about or to copy from.
    return win::GetFileAttributes(name) != win::INVALID_FILE_ATTRIBUTES ? win::TRUE : win::FALSE;
}
