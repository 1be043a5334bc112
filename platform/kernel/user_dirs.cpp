/*
 * Finds the user's desktop folder from the XDG settings. DesktopDir tries the user-dirs.dirs file,
 * then the environment, then a Desktop folder under home. DesktopDirIn scans the file's text line
 * by line and passes the assigned value to ShellWord, which undoes shell quoting and calls
 * ExpandVariable at a dollar sign. An empty result means no answer and sends DesktopDir on to its
 * next source.
 */
#include "platform/kernel/user_dirs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace win::detail {
namespace {

constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "$HOME" or "${HOME}" at the start of rest: its length, else 0. Other variables are not
// known here and expand to nothing, as an unset one does in the shell.
std::size_t ExpandVariable(std::string_view rest, const std::string& home, std::string& out) {
    // The caller guarantees that rest starts with '$'. A return of 0 makes ShellWord keep that '$'
    // as an ordinary character, as for "${HOME" without its brace or a '$' before a blank.
    std::string_view name;
    std::size_t length = 0;
    if (rest.size() >= 2 && rest[1] == '{') {
        const std::size_t close = rest.find('}');
        if (close == std::string_view::npos) {
            return 0;
        }
        // For "${HOME}/x" close is 6, so the name is the 4 characters from index 2 and the length
        // is 7.
        name = rest.substr(2, close - 2);
        length = close + 1;
    } else {
        std::size_t end = 1;
        while (end < rest.size() && IsNameChar(rest[end])) {
            ++end;
        }
        name = rest.substr(1, end - 1);
        length = end;
    }
    if (name.empty()) {
        return 0;
    }
    if (name == "HOME") {
        out += home;
    }
    return length;
}

// One shell word: unquoted, "double-quoted" (with \", \\, \$ and \` and variables) or
// 'single-quoted' parts, up to a blank, a ';' or a '#'.
std::string ShellWord(std::string_view text, const std::string& home) {
    std::string out;
    std::size_t i = 0;
    char quote = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                out += c;
            }
            ++i;
            continue;
        }
        // The carriage return is in the list so that lines ending in CR LF give a clean value.
        // Inside quotes these characters are kept.
        if (quote == 0 && (c == ' ' || c == '\t' || c == ';' || c == '#' || c == '\r')) {
            break;
        }
        // A single quote within double quotes fails this test and is copied as text. A quote left
        // open runs to the end of the line.
        if (c == '"' || (c == '\'' && quote == 0)) {
            quote = quote == 0 ? c : 0;
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            // Within double quotes a backslash before another character stays, and that character
            // is read on the next turn. Taking both characters here is what stops \$ from being
            // expanded.
            if (quote == 0 || next == '"' || next == '\\' || next == '$' || next == '`') {
                out += next;
                i += 2;
                continue;
            }
        }
        if (c == '$') {
            const std::size_t length = ExpandVariable(text.substr(i), home, out);
            if (length > 0) {
                i += length;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::string FromHome(std::string value, const std::string& home) {
    // An empty value stays empty, since prefixing it would turn "no answer" into the home folder
    // itself.
    if (!value.empty() && value.front() != '/') {
        value = home + "/" + value;
    }
    return value;
}

}  // namespace

std::string DesktopDirIn(std::string_view text, const std::string& home) {
    std::string value;
    bool found = false;
    std::size_t start = 0;
    // The bound includes text.size() so that a last line without a newline is read; start then
    // becomes size + 1 and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(" \t");
        line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        if (line.substr(0, 7) == "export " || line.substr(0, 7) == "export\t") {
            const std::size_t name = line.find_first_not_of(" \t", 7);
            line = name == std::string_view::npos ? std::string_view() : line.substr(name);
        }
        // The key includes '=', so a longer name or a blank before the sign does not match, nor
        // does a line starting with '#'.
        if (line.substr(0, kKey.size()) == kKey) {
            value = ShellWord(line.substr(kKey.size()), home);  // the last assignment wins
            found = true;
        }
        start = end + 1;
    }
    return found ? FromHome(value, home) : std::string();
}

std::string DesktopDir(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
    const std::string config =
        configHome != nullptr && configHome[0] == '/' ? configHome : home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs", std::ios::binary);
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        std::string value = DesktopDirIn(text.str(), home);
        if (!value.empty()) {
            return value;
        }
    }
    const char* fromEnvironment = std::getenv("XDG_DESKTOP_DIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        // Only a relative path is completed here; quotes and variables are interpreted in the
        // file's text alone.
        return FromHome(fromEnvironment, home);
    }
    return home + "/Desktop";
}

}  // namespace win::detail
