/*
 * Creates the folders of a path one after another, outermost first; 0 means the path was refused
 * before anything was created.
 */
#include "engine/destination_path.h"

#include "core/tree_rules.h"
#include "platform/kernel/files.h"

int CreateDestinationPath(std::string path) {
    const std::string& s = path;
    // A path that does not fit a path buffer names no folder that could be created.
    if (!FitsInAPath(s)) {
        return 0;
    }
    if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
        return 0;
    }

    // The root or drive goes into p first, so it is never created itself: "C:\a\b" creates "C:\a",
    // then "C:\a\b".
    std::string p;
    std::size_t i = 0;
    if (!s.empty() && s[0] == '\\') {
        p = "\\";
        i = 1;
    } else if (s.size() >= 2 && s[1] == ':') {
        p = s.substr(0, 2);
        i = 2;
        if (s.size() >= 3 && s[2] == '\\') {
            p += '\\';
            i = 3;
        }
    }

    while (i < s.size()) {
        while (i < s.size() && s[i] != '\\') {
            p += s[i];
            ++i;
        }
        // The result is ignored, since leading folders often exist already; 1 therefore does not
        // prove that the folder exists.
        win::CreateDirectory(p.c_str(), nullptr);
        p += '\\';
        ++i;
    }
    return 1;
}
