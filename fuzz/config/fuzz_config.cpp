// Fuzz target of the configuration reader and the settings validation: any bytes, read as
// SETUP.INI or SETUP.TXT, give lines within the limits that split again into themselves, and
// findings that name only the lines that are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/config.h"
#include "core/config_text.h"
#include "core/settings_findings.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckLines(const CTextTable& table) {
    Check(table.size() <= kConfigReadLimit);
    for (const auto& line : table) {
        const std::string& text = line->m_strText;
        Check(text.size() <= kConfigLineLimit);
        Check(text.find('\r') == std::string::npos && text.find('\0') == std::string::npos);
        Check(text.empty() || text.front() != ';');
    }
}

// The kept lines, written again with CR LF ends, are read back as the same lines.
void CheckSplitsAgain(const CTextTable& table) {
    std::string joined;
    for (std::size_t i = 0; i < table.size(); ++i) {
        joined += table[i]->m_strText;
        if (i + 1 < table.size()) {
            joined += "\r\n";
        }
    }
    if (joined.size() > kConfigReadLimit) {
        return;
    }
    CTextTable again;
    SplitConfigText(joined, again);
    // An empty last line leaves nothing to split.
    const std::size_t expected =
        !table.empty() && table.back()->m_strText.empty() ? table.size() - 1 : table.size();
    Check(again.size() == expected);
    for (std::size_t i = 0; i < again.size(); ++i) {
        Check(again[i]->m_strText == table[i]->m_strText);
    }
}

bool IsCheckedLine(int nLine) {
    return nLine == SettingsFinding::kNoLine || nLine == 0 || nLine == 1 || nLine == 3 ||
           nLine == 5 || nLine == 6;
}

void CheckValidation(const CTextTable& table) {
    const SettingsValidation validation = FindSettingsProblems(table);
    bool bLine6 = false;
    for (std::size_t i = 0; i < validation.findings.size(); ++i) {
        const SettingsFinding& finding = validation.findings[i];
        Check(IsCheckedLine(finding.nLine));
        Check(!finding.strMessage.empty());
        // The closing summary comes last, once, and only after other findings.
        const bool bLast = i + 1 == validation.findings.size();
        Check((finding.nLine == SettingsFinding::kNoLine) == bLast);
        bLine6 = bLine6 || finding.nLine == 6;
    }
    Check(validation.findings.size() != 1);
    Check(validation.compressed.has_value() != bLine6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CTextTable table;
    SplitConfigText(DecodeConfigBytes(text).strText, table);
    CheckLines(table);
    CheckSplitsAgain(table);
    CheckValidation(table);
    return 0;
}
