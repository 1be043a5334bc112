/*
 * Turns a list of findings into what the user sees: text lines with a closing count, or one JSON
 * object. Both forms name a severity with the same word and join the lines of a message before
 * writing it. Text goes through TerminalText and may get colour codes, while JSON is escaped here
 * and carries a hexadecimal twin for text that is not UTF-8. The functions share no state, but the
 * totals depend on the order of the Severity enum.
 */
#include "tool/findings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "platform/kernel/terminal_text.h"
#include "tool/text_form.h"

namespace {

const char* Name(Severity severity) {
    switch (severity) {
        case Severity::Note:
            return "note";
        case Severity::Warning:
            return "warning";
        case Severity::Error:
            break;
    }
    return "error";
}

std::string OneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        line += c == '\n' ? ' ' : c;
    }
    return line;
}

// A JSON string of text; a byte that is not part of UTF-8 is U+FFFD there (the field's
// "_bytes" twin holds the bytes themselves).
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // Tested first, so that a valid sequence of several bytes is copied whole. The loop adds
        // one more itself: three bytes at i = 4 leave i at 6, and the next round starts at 7.
        if (const std::size_t length = Utf8SequenceLength(text, i); length > 1) {
            out += text.substr(i, length);
            i += length - 1;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x80) {
            // Reached only by a byte that belongs to no valid sequence; each such byte gives its
            // own U+FFFD, so two in a row give two.
            out += "\\ufffd";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            // Must return before the step below, where a length of 0 would make length - 1 wrap
            // round.
            return false;
        }
        i += length - 1;
    }
    return true;
}

// "name": its text, and where that text lost bytes that are not UTF-8, "name_bytes": every byte
// of it in hexadecimal, so that a program gets the name exactly.
std::string JsonField(const char* name, std::string_view text) {
    std::string field = "\"" + std::string(name) + "\": " + JsonString(text);
    if (!IsUtf8(text)) {
        field += ", \"" + std::string(name) + "_bytes\": \"";
        for (const char c : text) {
            char hex[3];
            // Without the cast a byte such as 0xE9 could be sign-extended and print as ffffffe9,
            // of which hex would keep only "ff".
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
            field += hex;
        }
        field += "\"";
    }
    return field;
}

std::string Counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// The colours compilers give the severities: red errors, magenta warnings, cyan notes.
const char* ColourOf(Severity severity) {
    switch (severity) {
        case Severity::Note:
            return "\033[1;36m";
        case Severity::Warning:
            return "\033[1;35m";
        case Severity::Error:
            break;
    }
    return "\033[1;31m";
}

constexpr const char* kBold = "\033[1m";
constexpr const char* kReset = "\033[0m";

}  // namespace

std::string FormatFinding(const Finding& finding, bool colour) {
    std::string place = win::TerminalText(finding.strFile);
    if (finding.nLine > 0) {
        place += ":" + std::to_string(finding.nLine);
    }
    place += ":";
    std::string severity = std::string(Name(finding.severity)) + ":";
    if (colour) {
        // The codes go in after TerminalText has handled the name, so it never sees them.
        place = kBold + place + kReset;
        severity = ColourOf(finding.severity) + severity + kReset;
    }
    return place + " " + severity + " " + win::TerminalText(OneLine(finding.strMessage));
}

// An empty NO_COLOR does not stop colour, nor does a missing TERM.
bool UseColour(int fd) {
    const char* term = std::getenv("TERM");
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(fd) != 0 && (noColour == nullptr || noColour[0] == '\0') &&
           !(term != nullptr && std::string_view(term) == "dumb");
}

std::string FormatFindingsJson(const std::vector<Finding>& findings) {
    int counts[3] = {0, 0, 0};
    std::string out = "{\"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // Indexes by the enum's value: Note 0, Warning 1, Error 2. A new or moved severity needs
        // counts and the totals below changed with it.
        ++counts[static_cast<int>(f.severity)];
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"severity\": " + JsonString(Name(f.severity)) + ", " +
               JsonField("file", f.strFile) +
               ", \"line\": " + (f.nLine > 0 ? std::to_string(f.nLine) : "null") + ", " +
               JsonField("message", OneLine(f.strMessage)) + "}";
    }
    out += findings.empty() ? "]" : "\n]";
    out += ", \"errors\": " + std::to_string(counts[2]) +
           ", \"warnings\": " + std::to_string(counts[1]) +
           ", \"notes\": " + std::to_string(counts[0]) + "}\n";
    return out;
}

std::string FormatSummary(const std::vector<Finding>& findings) {
    int counts[3] = {0, 0, 0};
    for (const Finding& finding : findings) {
        ++counts[static_cast<int>(finding.severity)];
    }
    return Counted(counts[2], "error") + ", " + Counted(counts[1], "warning") + ", " +
           Counted(counts[0], "note");
}

void SortFindings(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.strFile, a.nLine) < std::tie(b.strFile, b.nLine);
    });
}

std::string PathBelowGiven(const std::string& given, const std::string& relative) {
    // A finding about the delivery itself has no relative path and is shown as the folder given.
    if (relative.empty()) {
        return given;
    }
    if (given.empty()) {
        return relative;
    }
    return given.back() == '/' ? given + relative : given + "/" + relative;
}

bool HasProblems(const std::vector<Finding>& findings) {
    for (const Finding& finding : findings) {
        if (finding.severity != Severity::Note) {
            return true;
        }
    }
    return false;
}
