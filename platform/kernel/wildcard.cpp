/*
 * Matches names against search patterns without regard to case. MatchesPattern turns both texts
 * into upper-cased code points, so that "?" takes one whole character and not one byte, and runs
 * Glob over them. If that fails, it tries again with a trailing ".*" or "." removed, for names
 * without a dot.
 */
#include "platform/kernel/wildcard.h"

#include <string>
#include <vector>

#include "platform/kernel/unicode.h"

namespace win::detail {

namespace {

// Code points of the upper-cased text; a byte that is not UTF-8 stays a character of its own.
std::u32string Characters(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        // 0x110000 is one past the last Unicode code point, so a stray byte equals only the same
        // stray byte.
        out +=
            cp == kInvalidUtf8 ? 0x110000 + static_cast<unsigned char>(text[start]) : UpperCase(cp);
    }
    return out;
}

bool Glob(std::u32string_view pattern, std::u32string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::u32string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u32string_view::npos) {
            // On a mismatch the latest "*" takes one more character and matching resumes after it:
            // "*ab" finds "aab" on the second try.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

bool HasWildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    const std::u32string p = Characters(pattern);
    const std::u32string n = Characters(name);
    if (Glob(p, n)) {
        return true;
    }
    const bool hasDot = n.find(U'.') != std::u32string::npos;
    const std::u32string_view view(p);
    if (view.size() >= 2 && view.substr(view.size() - 2) == U".*") {
        return !hasDot && Glob(view.substr(0, view.size() - 2), n);
    }
    if (!view.empty() && view.back() == U'.') {
        return !hasDot && Glob(view.substr(0, view.size() - 1), n);
    }
    return false;
}

}  // namespace win::detail
