#pragma once
// The robot user: drives the program's dialogs in a test as a person would. A scenario is a
// function that runs on the robot's own thread while the application runs its loop on the main
// thread; every look and every action is carried to the interface thread. Waits have a time
// limit and fail with a message that says what was awaited and what was on screen.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/resources.h"
#include "platform/gui/window.h"

namespace win::testing {

struct MessageBoxRecord {
    std::string caption;
    std::string text;        // as the program gave it
    std::string shownText;   // as shown: UTF-8 (text that is not is read as Windows-1252)
    UINT type = 0;           // buttons and icon as shown (MB_ICONSTOP, MB_ICONEXCLAMATION, ...)
    bool hasOwner = false;   // owned by a window of the program
    UINT ownerTemplate = 0;  // template of the owning dialog, 0 for the main window or none
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool SavePng(const std::string& path) const;
};

class Robot {
  public:
    // Runs the application (AfxWinMain on this thread) and the scenario on the robot's thread;
    // returns the exit status. A failed expectation in the scenario ends the run cleanly.
    static int Run(const Resources& resources, const std::function<void(Robot&)>& scenario,
                   int timeoutMs = 30000);

    // Waits for a visible dialog built from the template, or whose caption matches.
    HWND WaitForDialog(UINT templateId, int timeoutMs = 10000);
    HWND WaitForCaption(const std::string& caption, int timeoutMs = 10000);
    // Waits until no window of the template is left.
    void WaitForDialogGone(UINT templateId, int timeoutMs = 10000);
    // Waits for the next message box not yet answered; it stays open until Answer.
    MessageBoxRecord WaitForMessageBox(int timeoutMs = 10000);
    void AnswerMessageBox(int button = IDOK);
    // Every message box shown so far, in order.
    std::vector<MessageBoxRecord> MessageBoxLog() const;

    std::string Caption(HWND window) const;
    std::string Text(HWND dialog, int controlId) const;       // as shown, "&" included
    std::string ShownText(HWND dialog, int controlId) const;  // the display form (UTF-8)
    // A top-level window's frame in screen coordinates; a control's rectangle in its dialog.
    RECT FrameRect(HWND window) const;
    RECT ClientRect(HWND window) const;
    // The kind of a control as built; a label counts only as left-aligned text that wraps.
    ControlKind Kind(HWND dialog, int controlId) const;
    bool HasCloseBox(HWND window) const;
    // A progress bar's position and range as shown.
    struct BarPosition {
        int value, minimum, maximum;
    };
    BarPosition ProgressOf(HWND dialog, int controlId) const;
    std::vector<int> ControlIds(HWND dialog) const;  // in tab order
    bool IsVisible(HWND dialog, int controlId) const;
    bool IsEnabled(HWND window) const;
    bool HasFocus(HWND dialog, int controlId) const;
    // The window's owner's template (0: the main window), or -1 when it has none.
    int OwnerTemplate(HWND window) const;

    void Press(HWND dialog, int controlId);  // clicks the button
    // A key as a person types it: "Return", "Escape", "Tab", "Alt+O".
    void Key(HWND window, const std::string& key);
    // Closes a window by its close box (WM_CLOSE), as the user would.
    void Close(HWND window);
    // What a window manager does on a click on the window or Alt+Tab to it: activates it,
    // disabled or not; and on its minimise button, whatever the window's styles say.
    void Activate(HWND window);
    void Minimize(HWND window);
    // The window that has the keyboard (a top-level window of the program), or null.
    HWND ActiveWindow() const;

    // In the open file dialog: shows the folder (a host path) and presses its OK button;
    // or presses its Cancel button.
    void PickFolder(const std::string& hostFolder);
    void WaitForFileDialog(int timeoutMs = 10000);
    // The names the file dialog lists in the folder it shows (folders and files), once loaded.
    std::vector<std::string> FileDialogEntries() const;
    void CancelFileDialog();
    // In the open file dialog: what has the keyboard focus ("FolderList", "OK", "Cancel", or
    // the widget's object name), and the entry current in its folder list.
    std::string FileDialogFocus() const;
    std::string FileDialogCurrentEntry() const;
    // Visible controls of the open file dialog by their original ids (stc3, edt1, stc2, cmb1,
    // IDOK).
    bool FileDialogControlVisible(int controlId) const;
    std::string FileDialogTitle() const;
    std::string FileDialogOkText() const;

    Image Grab(HWND window) const;
    // Saves a screenshot into the build tree's screenshots folder; returns its path.
    std::string Screenshot(HWND window, const std::string& name) const;

    // Waits until the condition, checked on the interface thread, holds.
    void WaitUntil(const std::function<bool()>& condition, const std::string& what,
                   int timeoutMs = 10000);
    // Runs a function on the interface thread and waits for it.
    void OnInterfaceThread(const std::function<void()>& action) const;
};

}  // namespace win::testing
