#include "platform/gui/own_qt_environment.h"

#include <stdlib.h>

#include <string_view>

namespace win {

void UseOwnQtEnvironment() {
    for (const char* name : {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH",
                             "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"}) {
        unsetenv(name);
    }
    // An input method of the desktop (ibus, fcitx) is a plugin that is not inside: without a
    // known one Qt would have none, and dead keys would not compose.
    setenv("QT_IM_MODULE", "compose", 1);
    // Under Wayland too (through XWayland): the backdrop's size and the dialogs' placement are
    // X11 rules, and no Wayland platform is inside.
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || !std::string_view(platform).starts_with("offscreen")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

}  // namespace win
