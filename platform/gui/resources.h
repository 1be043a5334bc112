#pragma once
// The program's resources as data: dialog templates in dialog units and icons as XPM images.
#include <span>
#include <vector>

#include "platform/kernel/types.h"

namespace win {

// The id of a control that no code asks for: an icon, a group box.
inline constexpr int IDC_STATIC = -1;

enum class ControlKind { DefaultButton, Button, Label, Icon, GroupBox, ProgressBar };

struct ControlTemplate {
    int id;  // IDC_STATIC for icons
    ControlKind kind;
    const char* text;  // for an icon: empty; the icon is iconId
    int x, y, cx, cy;  // dialog units
    DWORD style;
    UINT iconId = 0;
};

struct DialogTemplate {
    UINT id;
    DWORD style;
    int cx, cy;  // dialog units
    const char* caption;
    std::vector<ControlTemplate> controls;  // template order: creation and tab order
};

struct IconResource {
    UINT id;
    std::vector<const char* const*> images;  // XPM data, largest first
    // The same images drawn at twice the size, in the same order, for scaled screens.
    std::vector<const char* const*> images2x = {};
    const char* name = "";  // what a screen reader says for the picture
};

struct Resources {
    std::span<const DialogTemplate> dialogs;
    std::span<const IconResource> icons;
};

// The registered resources (set by AfxWinMain, or by a test).
void SetResources(const Resources& resources);
const DialogTemplate* FindDialogTemplate(UINT id);
const IconResource* FindIcon(UINT id);

}  // namespace win
