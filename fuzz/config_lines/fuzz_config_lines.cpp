// Fuzz target of the configuration files' decoding and the lookup of their lines: any bytes give
// a text within the read limit and without a NUL, the file's own bytes where the encoding keeps
// them; the lines' places (FindConfigLines) are the table's lines (SplitConfigText); and each
// line is found by its number, a number past the last by its fallback.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/config_text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckDecoding(std::string_view bytes, const ConfigText& read) {
    const std::string_view text = read.strText;
    Check(text.find('\0') == std::string_view::npos);
    if (IsUtf16(read.encoding)) {
        return;  // turned into UTF-8: not the file's bytes
    }
    const std::string_view readPart = bytes.substr(0, kConfigReadLimit);
    Check(read.nTextStart <= readPart.size());
    Check(readPart.substr(read.nTextStart, text.size()) == text);
    const std::size_t end = read.nTextStart + text.size();
    // The text ends at the read's end, or at a NUL that it then leaves out.
    Check(read.bCutAtNul ? end < readPart.size() && readPart[end] == '\0' : end == readPart.size());
}

void CheckLines(std::string_view text) {
    CTextTable table;
    SplitConfigText(text, table);
    const std::vector<ConfigLineSpan> spans = FindConfigLines(text);
    Check(spans.size() == table.size());
    std::size_t after = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const ConfigLineSpan& span = spans[i];
        Check(span.nOffset >= after && span.nKept <= span.nLength &&
              span.nKept <= kConfigLineLimit);
        Check(span.nOffset + span.nLength <= text.size());
        Check(text.substr(span.nOffset, span.nKept) == table[i]->m_strText);
        after = span.nOffset + span.nLength;
        const std::string* line = FindLine(table, i);
        Check(line == &table[i]->m_strText);
        Check(LineOr(table, i, "fallback") == *line);
    }
    Check(FindLine(table, table.size()) == nullptr);
    Check(LineOr(table, table.size(), "fallback") == "fallback");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ConfigText read = DecodeConfigBytes(bytes);
    CheckDecoding(bytes, read);
    CheckLines(read.strText);
    return 0;
}
