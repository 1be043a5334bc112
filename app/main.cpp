#include "platform/gui/app.h"
#include "platform/gui/font_configuration.h"
#include "platform/gui/own_qt_environment.h"
#include "res/setup_resources.h"

int main(int argc, char** argv) {
    // The shipped program is one file with its Qt and its fontconfig inside.
    if constexpr (SETUP_SHIPPED) {
        win::UseOwnQtEnvironment();
        win::UseOwnFontConfiguration();
    }
    return win::AfxWinMain(argc, argv, SetupResources());
}
