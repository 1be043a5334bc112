#pragma once
// The table of window handles. Handles are never reused, so a handle whose window is gone is
// recognised for the whole run. Any thread may ask about a handle; only the interface thread
// creates and destroys windows, so an object found there stays valid until it returns.
#include <optional>
#include <vector>

#include "platform/gui/window.h"

namespace win::detail {

enum class WindowKind {
    Frame,       // a window made with CreateEx
    Dialog,      // a dialog built from a template
    Control,     // a control of a dialog or of the file dialog
    MessageBox,  // a message box
    FileDialog,  // the platform's file dialog
    Child,       // the file dialog object's own window, a child of the file dialog
};

struct WindowRecord {
    CWnd* wnd = nullptr;
    WindowImpl* impl = nullptr;
    WindowKind kind = WindowKind::Frame;
    HWND owner = nullptr;  // a top-level window's owner, a control's or child's parent
    int controlId = 0;
    UINT templateId = 0;
};

HWND RegisterWindow(const WindowRecord& record);
void UnregisterWindow(HWND window);
std::optional<WindowRecord> FindWindowRecord(HWND window);
// The object and its Qt side; only for the interface thread. nullptr when gone.
CWnd* WindowObject(HWND window);
WindowImpl* WindowImplOf(HWND window);
HWND FindControl(HWND parent, int controlId);

// Windows whose owner or parent is the window, newest first.
std::vector<HWND> OwnedWindows(HWND owner);
// Top-level windows (frames, dialogs, message boxes, file dialogs) in creation order.
std::vector<HWND> TopLevelWindows();
bool IsTopLevel(WindowKind kind);

// Activation order, for the owner of a modal window.
void MarkActive(HWND window);
// The most recently active visible top-level window owned, directly or not, by the window;
// the window itself when it owns none.
HWND LastActivePopup(HWND window);

}  // namespace win::detail
