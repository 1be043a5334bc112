/*
 * Joins folder and name, keeping one character of MAX_PATH free for the terminator.
 */
#include "engine/tree_walk.h"

#include "platform/kernel/types.h"

std::optional<std::string> SubfolderTarget(const std::string& strDest, const char* name) {
    std::string strTarget = strDest + "\\" + name;
    if (strTarget.size() >= win::MAX_PATH) {
        return std::nullopt;
    }
    return strTarget;
}
