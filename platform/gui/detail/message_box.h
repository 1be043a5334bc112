#pragma once
// The one gateway that every message box passes: it shows the box on the interface thread and
// tells an observer (the robot user in tests) about each box once it is on screen.
#include <functional>
#include <string>

#include "platform/gui/window.h"

namespace win::detail {

struct MessageBoxShown {
    HWND box = nullptr;
    HWND owner = nullptr;
    std::string caption;
    std::string text;       // as given
    std::string shownText;  // as the box shows it
    UINT type = 0;          // buttons and icon as shown, read back from the box
};

using MessageBoxObserver = std::function<void(const MessageBoxShown&)>;
void SetMessageBoxObserver(MessageBoxObserver observer);

// Interface thread only. Returns the button pressed, 0 when the box could not be shown or was
// destroyed with its owner.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

// The button of a message box by its result (IDOK, IDCANCEL, IDYES, IDNO); for the robot.
bool PressMessageBoxButton(HWND box, int button);

}  // namespace win::detail
