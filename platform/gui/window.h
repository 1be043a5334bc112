#pragma once
// Windows and their handles. Every window lives on the interface thread; a handle may be held
// by any thread, and a call on a handle whose window is gone returns at once.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/kernel/types.h"

namespace win {

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT BN_CLICKED = 0;
// Progress bar messages; the range is 0 to 100 until PBM_SETRANGE32 sets another.
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;

inline constexpr WORD LOWORD(std::uintptr_t value) {
    return static_cast<WORD>(value & 0xFFFF);
}
inline constexpr WORD HIWORD(std::uintptr_t value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

// Window styles used by the templates and the backdrop.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// On a top-level window the same bits as WS_GROUP and WS_TABSTOP.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_3DLOOK = 0x04;
inline constexpr DWORD DS_CENTER = 0x800;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Message-box types.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONERROR = MB_ICONSTOP;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;

// System metrics, from the primary screen's available geometry.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
int GetSystemMetrics(int index);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

class WindowImpl;  // the Qt side of one window

class CWnd {
  public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // A top-level window of a registered class (see AfxRegisterWndClass).
    BOOL CreateEx(DWORD exStyle, const std::string& className, const std::string& caption,
                  DWORD style, int x, int y, int width, int height, HWND parent, void* menu,
                  void* param = nullptr);
    BOOL ShowWindow(int showCommand);
    void UpdateWindow();
    BOOL EnableWindow(BOOL enable = TRUE);  // returns TRUE when it was disabled before
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    virtual BOOL DestroyWindow();

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // A child control by id, or nullptr; the object is owned by this window.
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    // The owner of a top-level window, the parent of a control; nullptr when none.
    CWnd* GetParent() const;
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    void GetClientRect(RECT* rect) const;
    int MessageBox(const std::string& text, const std::string& caption = {}, UINT type = MB_OK);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The routing that a message map would do: a message or a button click to a member.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    WindowImpl* Impl() const { return m_pImpl.get(); }

  protected:
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    // Entries of this window's message map.
    void MapMessage(UINT message, MessageHandler handler);
    void MapCommand(int controlId, std::function<void()> handler);  // BN_CLICKED
    // Unmapped messages: WM_CLOSE destroys the window; WM_COMMAND goes to OnCommand.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Called after the window's last message; the default does nothing.
    virtual void PostNcDestroy();

    friend class WindowImpl;
    friend class DialogRunner;
    HWND m_hWnd = nullptr;
    std::unique_ptr<WindowImpl> m_pImpl;

  private:
    std::map<UINT, MessageHandler> m_messageMap;
    std::map<int, std::function<void()>> m_commandMap;
};

// Calls on handles, from any thread. From another thread they are carried to the interface
// thread; a label text may be handed over without waiting, in order with every later call.
BOOL IsWindow(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL SetDlgItemText(HWND dialog, int controlId, const char* text);
BOOL SetWindowText(HWND window, const char* text);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
HWND GetDlgItem(HWND dialog, int controlId);
// A box owned by the given window (none: null). The caption is the application's title when
// empty. Returns the button pressed.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace win
