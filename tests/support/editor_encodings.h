#pragma once
// The forms in which editors save a configuration file, made from its lines in UTF-8, so that a
// test writes the same bytes an editor would.
#include <string>
#include <vector>

enum class EditorForm {
    Utf8,          // CR LF line ends, no mark
    Utf8WithMark,  // a byte-order mark first, as some Windows editors write
    Utf16Le,       // an editor's "Unicode": a byte-order mark, then two bytes a character
    Utf16Be,
    Latin1,  // one byte a character, as older editors write
    CrOnly,  // line ends of CR alone, as old Mac editors write
    LfOnly,  // line ends of LF alone, the Linux default
};

namespace editor_encodings {

// The code points of UTF-8 text of the Basic Multilingual Plane (sequences of up to three bytes).
inline std::vector<char32_t> CodePoints(const std::string& utf8) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : 3;
        char32_t point = length == 1 ? byte : length == 2 ? byte & 0x1F : byte & 0x0F;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

inline std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

}  // namespace editor_encodings

// The bytes of the lines, each ended, in the given form.
inline std::string EditorBytes(const std::vector<std::string>& lines, EditorForm form) {
    using namespace editor_encodings;
    const std::string utf8 = Joined(lines, "\r\n");
    std::string bytes;
    switch (form) {
        case EditorForm::Utf8:
            return utf8;
        case EditorForm::Utf8WithMark:
            return "\xEF\xBB\xBF" + utf8;
        case EditorForm::Utf16Le:
        case EditorForm::Utf16Be: {
            const bool big = form == EditorForm::Utf16Be;
            bytes = big ? "\xFE\xFF" : "\xFF\xFE";
            for (const char32_t point : CodePoints(utf8)) {
                const char high = static_cast<char>(point >> 8);
                const char low = static_cast<char>(point & 0xFF);
                bytes += big ? std::string{high, low} : std::string{low, high};
            }
            return bytes;
        }
        case EditorForm::Latin1:
            for (const char32_t point : CodePoints(utf8)) {
                bytes += static_cast<char>(point);
            }
            return bytes;
        case EditorForm::CrOnly:
            return Joined(lines, "\r");
        case EditorForm::LfOnly:
            return Joined(lines, "\n");
    }
    return utf8;
}
