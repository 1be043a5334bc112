/*
 * Writes and reads the manifest text. FormatManifest sorts the entries, escapes their paths and
 * closes with a hash over all it has written. ParseManifest goes the other way but checks that
 * hash first, then reads line by line and stops at the first problem. Both use ByPath for the
 * order, on which the binary search in Find depends.
 */
#include "core/manifest.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kFirstLine = "setup-manifest 1";
constexpr std::string_view kEndMark = "end ";

std::string EscapePath(std::string_view path) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            // The high half of the byte comes first: a tab, 0x09, becomes \x09.
            escaped += "\\x";
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Only lower-case digits count, as EscapePath writes them; -1 marks any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Undoes EscapePath. An unknown escape, or one cut off by the end of the text, gives nullopt
// instead of a guessed path.
std::optional<std::string> UnescapePath(std::string_view escaped) {
    if (escaped.find('\\') == std::string_view::npos) {
        return std::string(escaped);  // the common case, taken whole
    }
    std::string path;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            path += c;
            continue;
        }
        if (i + 1 >= escaped.size()) {
            return std::nullopt;
        }
        const char kind = escaped[++i];
        if (kind == '\\') {
            path += '\\';
        } else if (kind == 'n') {
            path += '\n';
        } else if (kind == 'r') {
            // Both digits must lie inside the text. For "\x09", i is at the 'x' here, so i + 2 is
            // the last digit and must still be below the size.
            path += '\r';
        } else if (kind == 'x' && i + 2 < escaped.size() && HexValue(escaped[i + 1]) >= 0 &&
                   HexValue(escaped[i + 2]) >= 0) {
            path += char(HexValue(escaped[i + 1]) * 16 + HexValue(escaped[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return path;
}

// A strict comparison of the unescaped paths, so two equal paths are not in order either way.
bool ByPath(const ManifestEntry& a, const ManifestEntry& b) {
    return a.strPath < b.strPath;
}

ManifestParse Damaged(std::string problem, int line) {
    return {std::nullopt, std::move(problem), line};
}

// One file's line: hash, size, path; nullopt when it is not of that form.
std::optional<ManifestEntry> ParseEntry(std::string_view line) {
    // The first two spaces separate the fields and the path takes all the rest, so spaces in a
    // path need no escape.
    const std::size_t hashEnd = line.find(' ');
    if (hashEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t sizeEnd = line.find(' ', hashEnd + 1);
    if (sizeEnd == std::string_view::npos || sizeEnd == hashEnd + 1) {
        return std::nullopt;
    }
    ManifestEntry entry;
    const std::optional<win::ContentHash> hash = win::HashFromHex(line.substr(0, hashEnd));
    const char* sizeBegin = line.data() + hashEnd + 1;
    const char* sizeStop = line.data() + sizeEnd;
    const auto [end, error] = std::from_chars(sizeBegin, sizeStop, entry.nSize);
    std::optional<std::string> path = UnescapePath(line.substr(sizeEnd + 1));
    // The number must fill its whole field: for "12a" from_chars stops at the 'a', short of
    // sizeStop, and the line is refused. A size too large for 64 bits is refused through the error
    // code.
    if (!hash || error != std::errc() || end != sizeStop || !path || path->empty()) {
        return std::nullopt;
    }
    entry.hash = *hash;
    entry.strPath = std::move(*path);
    return entry;
}

}  // namespace

const ManifestEntry* Manifest::Find(std::string_view path) const {
    // Finds the first entry not below the path, which is either the path itself or the place where
    // it would stand.
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), path,
        [](const ManifestEntry& entry, std::string_view key) { return entry.strPath < key; });
    return found != entries.end() && found->strPath == path ? &*found : nullptr;
}

std::string FormatManifest(std::vector<ManifestEntry> entries) {
    std::sort(entries.begin(), entries.end(), ByPath);
    std::string text(kFirstLine);
    text += '\n';
    for (const ManifestEntry& entry : entries) {
        text += win::HashToHex(entry.hash) + ' ' + std::to_string(entry.nSize) + ' ' +
                EscapePath(entry.strPath) + '\n';
    }
    // The hash covers everything up to and including the line end before the 'end' line, the same
    // bytes that ParseManifest takes as the body.
    text += std::string(kEndMark) + win::HashToHex(win::HashOf(text)) + '\n';
    return text;
}

ManifestParse ParseManifest(std::string_view text) {
    // The last line first: a manifest whose own hash fails says nothing of any file.
    if (text.empty()) {
        return Damaged("it is empty", 0);
    }
    if (text.back() != '\n') {
        return Damaged("it does not end with its 'end' line (cut short?)",
                       int(std::count(text.begin(), text.end(), '\n')) + 1);
    }
    // The search starts before the final line end, to find the one that closes the line above.
    // With a single line rfind gives npos, and adding 1 wraps to 0, the start of the text.
    const std::size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
    const std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    const int lastLine = int(std::count(text.begin(), text.begin() + lastStart, '\n')) + 1;
    if (!last.starts_with(kEndMark)) {
        return Damaged("its last line is not its 'end' line (cut short?)", lastLine);
    }
    const std::optional<win::ContentHash> recorded = win::HashFromHex(last.substr(kEndMark.size()));
    const std::string_view body = text.substr(0, lastStart);
    if (!recorded || *recorded != win::HashOf(body)) {
        return Damaged("its own checksum does not match its lines", lastLine);
    }
    Manifest manifest;
    manifest.entries.reserve(std::size_t(std::count(body.begin(), body.end(), '\n')));
    int number = 0;
    for (std::size_t start = 0; start < body.size();) {
        // The body is empty or ends with a line end, so this search always finds one and the loop
        // moves on.
        const std::size_t end = body.find('\n', start);
        const std::string_view line = body.substr(start, end - start);
        start = end + 1;
        ++number;
        if (number == 1) {
            if (line != kFirstLine) {
                return Damaged("its first line is not '" + std::string(kFirstLine) + "'", 1);
            }
            continue;
        }
        std::optional<ManifestEntry> entry = ParseEntry(line);
        if (!entry) {
            return Damaged("line " + std::to_string(number) + " is not a file's line", number);
        }
        entry->nLine = number;
        // Entries out of order would make Find miss paths that are there. The strict comparison
        // with the previous entry catches duplicates too.
        if (!manifest.entries.empty() && !ByPath(manifest.entries.back(), *entry)) {
            return Damaged("its paths are not sorted, or one is there twice", number);
        }
        manifest.entries.push_back(std::move(*entry));
    }
    // Reached with an empty body, when the text is a lone 'end' line whose hash is right for no
    // bytes.
    if (number == 0) {
        return Damaged("its first line is not '" + std::string(kFirstLine) + "'", 1);
    }
    return {std::move(manifest), {}, 0};
}

std::string ManifestPath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + '/' + name;
}
