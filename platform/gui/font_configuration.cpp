#include "platform/gui/font_configuration.h"

#include <fontconfig/fontconfig.h>

namespace win {
namespace {

// Folders named twice are read once; the system's configuration may name them too.
constexpr char kConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <alias binding="same">
    <family>Arial</family>
    <prefer><family>Liberation Sans</family></prefer>
  </alias>
</fontconfig>
)";

}  // namespace

void UseOwnFontConfiguration() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        return;
    }
    const auto* text = reinterpret_cast<const FcChar8*>(kConfiguration);
    // The current configuration keeps its own reference.
    if (FcConfigParseAndLoadFromMemory(config, text, FcTrue) && FcConfigBuildFonts(config)) {
        FcConfigSetCurrent(config);
    }
    FcConfigDestroy(config);
}

}  // namespace win
