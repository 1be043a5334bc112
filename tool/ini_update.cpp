/*
 * Edits a copy of SETUP.INI's raw bytes, then decodes old and new text and compares them line by
 * line before handing the copy out. ReplaceSettings swaps values at the places FileLines gives,
 * adds values for indexes that follow the last line, and uses KeptLines for the comparison. Each
 * refusal sets why and returns nullopt, so a caller never gets a half-edited text.
 */
#include "tool/ini_update.h"

#include <algorithm>

#include "core/config.h"
#include "core/config_text.h"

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

}  // namespace

std::optional<std::string> ReplaceSettings(std::string_view text,
                                           const std::vector<SettingValue>& values,
                                           std::string& why) {
    const ConfigText read = DecodeConfigBytes(text);
    // The places and the new values are in single bytes, which would not fit text stored in
    // two-byte units.
    if (IsUtf16(read.encoding)) {
        why = "SETUP.INI is in UTF-16: save it as UTF-8, then compress again";
        return std::nullopt;
    }
    const std::vector<ConfigLineSpan> spans = FileLines(read);
    std::vector<SettingValue> sorted = values;
    // Both loops below need this order: the first walks back from the highest index, the second
    // expects the added indexes to rise one by one.
    std::sort(sorted.begin(), sorted.end(),
              [](const SettingValue& a, const SettingValue& b) { return a.nIndex < b.nIndex; });
    std::string result(text);
    std::string appended;
    // From the last line back, so that the places of the earlier ones stay valid.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (!IsPlainValue(it->strValue) || it->strValue.empty()) {
            why = "the value for setting " + std::to_string(it->nIndex) + " is not a plain line";
            return std::nullopt;
        }
        // An index past the last line has its value checked above but is left for the second loop.
        if (it->nIndex < spans.size()) {
            const ConfigLineSpan& span = spans[it->nIndex];
            result.replace(span.nOffset, span.nLength, it->strValue);
        }
    }
    std::size_t next = spans.size();
    for (const SettingValue& value : sorted) {
        if (value.nIndex < spans.size()) {
            continue;
        }
        // Added settings must follow on without a gap. With 5 lines (0 to 4), settings 5 and 6
        // together are accepted, while 6 alone is refused, and so is a second 5.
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
        // A last line without an end is closed first, or the added value would run on from it.
        if (!result.empty() && result.back() != '\r' && result.back() != '\n') {
            result += LineEndOf(text);
        }
        result += appended;
    }

    // Every other line must read as before: a NUL, the read limit or an odd line end could
    // otherwise move or hide one.
    std::vector<std::string> before = KeptLines(text);
    std::vector<std::string> after = KeptLines(result);
    // next is one past the highest index accepted, so the enlarged vector has a slot for each
    // value written below. Slots that get no new value must match the old reading.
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
