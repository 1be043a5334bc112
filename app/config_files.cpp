/*
 * Loads one of the two configuration files into its global table: the file's name, table and
 * messages are looked up, a bounded read follows, and the decoded text is split into the table. A
 * failed read ends in a message box and FALSE before the table is touched.
 */
#include "app/config_files.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/config_text.h"
#include "platform/gui/app.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/small_file.h"
#include "platform/kernel/terminal_text.h"

namespace {

struct ConfigFileInfo {
    const char* name;
    // A reference, so that the split fills g_settings or g_texts itself, not a copy.
    CTextTable& table;
    const char* missingMessage;
    const char* unopenableMessage;
};

ConfigFileInfo Describe(ConfigFile file) {
    if (file == ConfigFile::SetupIni) {
        return {"Setup.ini", g_settings, "Can't find SETUP.INI. Using default values....",
                "Can't open SETUP.INI. Using default values...."};
    }
    // Any value other than SetupIni lands here, so a new enumerator needs its own branch above.
    return {"Setup.txt", g_texts, "Can't find SETUP.TXT. Using default values....",
            "Can't open SETUP.TXT. Using default values...."};
}

}  // namespace

win::BOOL ReadConfigFile(ConfigFile file) {
    ConfigFileInfo info = Describe(file);
    const std::optional<std::string> hostPath = win::HostPath(info.name);
    // Only the first kConfigReadLimit bytes count, so a longer file is cut there, not refused.
    const win::SmallFile read =
        hostPath ? win::ReadSmallFile(*hostPath, kConfigReadLimit, win::PastLimit::Cut)
                 : win::SmallFile{};
    if (read.status == win::SmallFileStatus::Missing) {
        win::AfxMessageBox(info.missingMessage, win::MB_OK);
        // FALSE does not end start-up: InitInstance clears g_bConfigLoaded and carries on.
        return win::FALSE;
    }
    if (read.status != win::SmallFileStatus::Read) {
        // The described message has no place for the reason.
        std::fprintf(
            stderr, "Setup: '%s' cannot be read: %s\n",
            win::TerminalText(std::filesystem::path(*hostPath).filename().string()).c_str(),
            win::SmallFileProblem(read, kConfigReadLimit).c_str());
        win::AfxMessageBox(info.unopenableMessage, win::MB_OK);
        return win::FALSE;
    }
    // A file cut at the limit gets here too, so its last line may be incomplete.
    SplitConfigText(DecodeConfigBytes(read.strBytes).strText, info.table);
    return win::TRUE;
}
