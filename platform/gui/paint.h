#pragma once
// Painting: a paint DC over QPainter, solid brushes, fonts and text.
#include <memory>
#include <string>

#include "platform/gui/window.h"

namespace win {

using COLORREF = DWORD;  // 0x00BBGGRR
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}

struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int FW_NORMAL = 400;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr int COLOR_WINDOW = 5;
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);

// The font's face is found through fontconfig (Arial is served by Liberation Sans).
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);
BOOL DeleteObject(HFONT font);

// Icons of the resources, by number; cursors: only IDC_ARROW.
HICON LoadIcon(UINT resourceId);
HCURSOR LoadCursor(void* instance, const char* cursorName);
// Returns the class name to pass to CreateEx.
std::string AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr,
                                HBRUSH background = nullptr, HICON icon = nullptr);

class CBrush {
  public:
    explicit CBrush(COLORREF colour);
    ~CBrush();
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;
    HBRUSH GetSafeHandle() const { return m_hBrush; }
    operator HBRUSH() const { return m_hBrush; }

  private:
    HBRUSH m_hBrush;
};

class CFont {
  public:
    CFont() = default;
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    BOOL Attach(HFONT font);  // FALSE when font is null
    HFONT GetSafeHandle() const { return m_hFont; }

  private:
    HFONT m_hFont = nullptr;
};

struct PaintDevice;  // the Qt side of a device context

class CPaintDC {
  public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    int FillRect(const RECT* rect, HBRUSH brush);  // a null brush paints nothing
    CFont* SelectObject(CFont* font);              // returns the font it replaces
    int SetBkMode(int mode);
    COLORREF SetTextColor(COLORREF colour);
    BOOL TextOut(int x, int y, const std::string& text, int length);

  private:
    std::unique_ptr<PaintDevice> m_pDevice;
};

}  // namespace win
