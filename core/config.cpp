#include "core/config.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/gui/app.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

CTextTable g_settings;
CTextTable g_texts;

namespace {

struct ConfigFileInfo {
    const char* name;
    CTextTable& table;
    const char* missingMessage;
    const char* unopenableMessage;
};

ConfigFileInfo Describe(ConfigFile file) {
    if (file == ConfigFile::SetupIni) {
        return {"Setup.ini", g_settings, "Can't find SETUP.INI. Using default values....",
                "Can't open SETUP.INI. Using default values...."};
    }
    return {"Setup.txt", g_texts, "Can't find SETUP.TXT. Using default values....",
            "Can't open SETUP.TXT. Using default values...."};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One read of at most kConfigReadLimit bytes; false when the file cannot be opened or read.
// Only a regular file is opened: a folder would fail its first read, and a pipe or device of
// that name could block start-up for ever.
bool ReadOnce(const char* name, std::string& text) {
    std::optional<std::string> hostPath = win::HostPath(name);
    std::error_code error;
    if (!hostPath || !std::filesystem::is_regular_file(*hostPath, error)) {
        return false;
    }
    FilePtr file(std::fopen(hostPath->c_str(), "rb"));
    if (!file) {
        return false;
    }
    text.resize(kConfigReadLimit);
    std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) {
        return false;
    }
    text.resize(got);
    return true;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

win::BOOL ReadConfigFile(ConfigFile file) {
    ConfigFileInfo info = Describe(file);
    if (win::GetFileAttributes(info.name) == win::INVALID_FILE_ATTRIBUTES) {
        win::AfxMessageBox(info.missingMessage, win::MB_OK);
        return win::FALSE;
    }
    std::string text;
    if (!ReadOnce(info.name, text)) {
        win::AfxMessageBox(info.unopenableMessage, win::MB_OK);
        return win::FALSE;
    }
    SplitConfigText(text, info.table);
    return win::TRUE;
}

void SplitConfigText(std::string_view text, CTextTable& table) {
    for (const ConfigLineSpan& span : FindConfigLines(text)) {
        table.push_back(std::make_unique<CTextLine>(text.substr(span.nOffset, span.nKept)));
    }
}

std::vector<ConfigLineSpan> FindConfigLines(std::string_view text) {
    text = text.substr(0, kConfigReadLimit);
    text = text.substr(0, text.find('\0'));
    std::vector<ConfigLineSpan> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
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
