/*
 * Cuts a configuration text into lines and hands them out by position. FindConfigLines alone
 * decides which lines count and where they lie, and SplitConfigText copies those places into a
 * table. The readers go through FindLine, so an index past the end gives null or the fallback.
 */
#include "core/config.h"

#include <algorithm>
#include <memory>

CTextTable g_settings;
CTextTable g_texts;

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

void SplitConfigText(std::string_view text, CTextTable& table) {
    for (const ConfigLineSpan& span : FindConfigLines(text)) {
        table.push_back(std::make_unique<CTextLine>(text.substr(span.nOffset, span.nKept)));
    }
}

std::vector<ConfigLineSpan> FindConfigLines(std::string_view text) {
    std::vector<ConfigLineSpan> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        // Only a CR ends a line, and a lone LF stays inside it: "a\nb\r\nc" gives the two lines
        // "a\nb" and "c".
        while (pos < text.size() && text[pos] != '\r') {
            ++pos;
        }
        const std::size_t length = pos - start;
        if (pos < text.size()) {
            // The CR and every CR or LF after it end this line.
            while (pos < text.size() && IsLineEnd(text[pos])) {
                ++pos;
            }
        }
        // A line that starts with ';' takes no index, so it doesn't shift the values after it.
        if (length > 0 && text[start] == ';') {
            continue;
        }
        lines.push_back({start, std::min(length, kConfigLineLimit), length});
    }
    return lines;
}

const std::string* FindLine(const CTextTable& table, std::size_t index) {
    if (index >= table.size() || !table[index]) {
        return nullptr;
    }
    return &table[index]->m_strText;
}

std::string LineOr(const CTextTable& table, std::size_t index, std::string_view fallback) {
    const std::string* line = FindLine(table, index);
    return line ? *line : std::string(fallback);
}

std::string Setting(std::size_t index) {
    return LineOr(g_settings, index);
}

std::string TextLineOr(std::size_t index, std::string_view fallback) {
    return LineOr(g_texts, index, fallback);
}
