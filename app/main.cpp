#include <chrono>
#include <filesystem>

#include "platform/gui/app.h"
#include "platform/gui/display_check.h"
#include "platform/gui/font_configuration.h"
#include "platform/gui/own_qt_environment.h"
#include "platform/kernel/program_folder.h"
#include "res/setup_resources.h"

int main(int argc, char** argv) {
    // The shipped program is one file with its Qt and its fontconfig inside, started from a file
    // manager or a disc's autorun in some other folder: its delivery lies beside it.
    if constexpr (SETUP_SHIPPED) {
        win::EnterProgramFolder(argc > 0 ? argv[0] : nullptr);
        win::UseOwnQtEnvironment();
    }
    // Qt would abort without a word of what is wrong; the shipped file knows X alone.
    const win::DisplaySetting display = win::DisplaySettingOfEnvironment(SETUP_SHIPPED);
    if (const auto problem = win::FindDisplayProblem(display, std::chrono::seconds(5))) {
        const std::string program =
            argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "Setup";
        return win::RefuseToStart(program, *problem, display);
    }
    // After the check: a refusal needs no fonts, and fontconfig's scan may have words of its own.
    if constexpr (SETUP_SHIPPED) {
        win::UseOwnFontConfiguration();
    }
    return win::AfxWinMain(argc, argv, SetupResources());
}
