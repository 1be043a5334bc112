#include "app/config_files.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/config_text.h"
#include "platform/gui/app.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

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
    SplitConfigText(DecodeConfigBytes(text).strText, info.table);
    return win::TRUE;
}
