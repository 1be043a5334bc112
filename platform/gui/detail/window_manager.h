#pragma once
// What the window manager does to a top-level window, answered as the platform would. The
// activation model: a window that owns shown pop-ups, enabled or not, modal or modeless, hands
// the activation on to its frontmost one whenever it is activated or restored itself, so the
// dialog in front keeps the keyboard whatever the reader or the window manager activates. A
// frame placed or centred before the manager framed the window is placed or centred again once
// the frame's margins are known.
#include "platform/gui/window.h"

class QWidget;

namespace win::detail {

// Watches a top-level window's widget (a frame, a dialog, a message box, the file dialog): its
// activation, a minimise that its styles do not allow (undone) or its return from one, and its
// frame margins.
void WatchWindowManager(QWidget& widget, HWND window);

// The X border the window manager drew on the top-level window itself (a manager that does
// not reparent draws its border so), in Qt's pixels; 0 where there is none, no X server, or the
// border is not a whole number of Qt's pixels.
int OwnBorderWidth(const QWidget& widget);

// Gives the activation to the window's frontmost shown pop-up, or to the window itself when it
// owns none: restored if minimised, raised and activated, once the current event is done.
void ActivateFrontmost(HWND window);

}  // namespace win::detail
