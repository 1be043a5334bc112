#include "tool/ini_update.h"

#include <algorithm>

#include "core/config.h"
#include "core/config_text.h"
#include "platform/kernel/unicode.h"

namespace {

// CR LF when the file uses it anywhere, else a lone CR.
std::string_view LineEndOf(std::string_view text) {
    return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\r";
}

bool IsPlainValue(const std::string& value) {
    // The length 3 puts the NUL into the searched set; without it the view would stop before the
    // NUL and such a value would pass.
    return !value.starts_with(";") && value.size() <= kConfigLineLimit &&
           value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::vector<std::string> KeptLines(std::string_view bytes) {
    CTextTable table;
    SplitConfigText(DecodeConfigBytes(bytes).strText, table);
    std::vector<std::string> lines;
    for (const auto& line : table) {
        lines.push_back(line->m_strText);
    }
    return lines;
}

// The places of the lines in the file's own bytes, past a byte-order mark.
std::vector<ConfigLineSpan> FileLines(const ConfigText& read) {
    std::vector<ConfigLineSpan> spans = FindConfigLines(read.strText);
    for (ConfigLineSpan& span : spans) {
        // FindConfigLines counts from the start of the decoded text, while the replacing works on
        // the file's bytes. With nTextStart at 3, a line at 10 is edited at 13.
        span.nOffset += read.nTextStart;
    }
    return spans;
}

// The whole of a UTF-16 file after its mark as UTF-8; nullopt for an odd length or a lone
// surrogate, which no editor writes.
std::optional<std::string> FromUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 2 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            return std::nullopt;
        }
        win::detail::AppendUtf8(text, c);
    }
    return text;
}

std::string ToUtf16(std::string_view text, bool bigEndian) {
    std::string bytes;
    const auto put = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = win::detail::DecodeUtf8(text, i);
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

// The settings replaced in a file whose lines are its own bytes.
std::optional<std::string> ReplaceInBytes(std::string_view text,
                                          const std::vector<SettingValue>& sorted,
                                          std::size_t& next, std::string& why) {
    const std::vector<ConfigLineSpan> spans = FileLines(DecodeConfigBytes(text));
    std::string result(text);
    std::string appended;
    // From the last line back, so that the places of the earlier ones stay valid.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (!IsPlainValue(it->strValue) || it->strValue.empty()) {
            why = "the value for setting " + std::to_string(it->nIndex) + " is not a plain line";
            return std::nullopt;
        }
        if (it->nIndex < spans.size()) {
            const ConfigLineSpan& span = spans[it->nIndex];
            result.replace(span.nOffset, span.nLength, it->strValue);
        }
    }
    next = spans.size();
    for (const SettingValue& value : sorted) {
        if (value.nIndex < spans.size()) {
            continue;
        }
        if (value.nIndex != next) {
            why = "SETUP.INI has only " + std::to_string(spans.size()) + " lines, so setting " +
                  std::to_string(value.nIndex) + " cannot be added";
            return std::nullopt;
        }
        appended += value.strValue;
        appended += LineEndOf(text);
        ++next;
    }
    if (!appended.empty()) {
        if (!result.empty() && result.back() != '\r' && result.back() != '\n') {
            result += LineEndOf(text);
        }
        result += appended;
    }
    return result;
}

}  // namespace

std::optional<std::string> ReplaceSettings(std::string_view text,
                                           const std::vector<SettingValue>& values,
                                           std::string& why) {
    std::vector<SettingValue> sorted = values;
    std::sort(sorted.begin(), sorted.end(),
              [](const SettingValue& a, const SettingValue& b) { return a.nIndex < b.nIndex; });
    const ConfigText read = DecodeConfigBytes(text);
    std::size_t next = 0;
    std::optional<std::string> result;
    if (IsUtf16(read.encoding)) {
        // Rewritten in its own encoding: the values are replaced in its text, which is turned
        // back into UTF-16 behind the same mark.
        const bool bigEndian = read.encoding == ConfigEncoding::Utf16BigEndian;
        const std::optional<std::string> utf8 = FromUtf16(text.substr(2), bigEndian);
        if (!utf8) {
            why = "SETUP.INI is not whole UTF-16 text: save it as UTF-8, then compress again";
            return std::nullopt;
        }
        result = ReplaceInBytes(*utf8, sorted, next, why);
        if (result) {
            result = std::string(text.substr(0, 2)) + ToUtf16(*result, bigEndian);
        }
    } else {
        result = ReplaceInBytes(text, sorted, next, why);
    }
    if (!result) {
        return std::nullopt;
    }

    // Every other line must read as before: a NUL, the read limit or an odd line end could
    // otherwise move or hide one.
    std::vector<std::string> before = KeptLines(text);
    std::vector<std::string> after = KeptLines(*result);
    before.resize(std::max(before.size(), next));
    for (const SettingValue& value : sorted) {
        before[value.nIndex] = value.strValue;
    }
    if (before != after) {
        why =
            "SETUP.INI would not read as before in its other lines (a NUL, the 8192-byte "
            "limit or an odd line end)";
        return std::nullopt;
    }
    return result;
}
