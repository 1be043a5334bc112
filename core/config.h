#pragma once
// The configuration files SETUP.INI and SETUP.TXT: one value per line, found by position.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTextLine {
  public:
    explicit CTextLine(std::string_view text) : m_strText(text) {}
    std::string m_strText;
};

// Lines in file order, indexed from 0; each table owns its lines.
using CTextTable = std::vector<std::unique_ptr<CTextLine>>;

extern CTextTable g_settings;  // SETUP.INI
extern CTextTable g_texts;     // SETUP.TXT

inline constexpr std::size_t kConfigReadLimit = 8192;
inline constexpr std::size_t kConfigLineLimit = 1023;
// The lines of SETUP.TXT that the dialogs show: 0 to 26.
inline constexpr std::size_t kTextLineCount = 27;

// Appends the kept lines of a text to a table, in order. The text is what was read of the file
// (core/config_text.h): the read limit, a byte-order mark and a NUL are dealt with there.
void SplitConfigText(std::string_view text, CTextTable& table);

// Where a kept line lies in the text: its first byte, how many bytes of it the table keeps
// (at most kConfigLineLimit) and its whole length before the line end.
struct ConfigLineSpan {
    std::size_t nOffset;
    std::size_t nKept;
    std::size_t nLength;
};
// The kept lines of a text, in order: the same lines as SplitConfigText, as places.
std::vector<ConfigLineSpan> FindConfigLines(std::string_view text);

// Line i of a table, or nullptr when the file had fewer lines.
const std::string* FindLine(const CTextTable& table, std::size_t index);
// Line i of a table, or the fallback when the file had fewer lines.
std::string LineOr(const CTextTable& table, std::size_t index, std::string_view fallback = "");
// Setting i of SETUP.INI; a missing line reads as empty.
std::string Setting(std::size_t index);
// Line i of SETUP.TXT, or the given text when the file had fewer lines.
std::string TextLineOr(std::size_t index, std::string_view fallback);
