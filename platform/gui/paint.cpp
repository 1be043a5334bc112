/*
 * Implements the drawing calls on top of QPainter, with brushes and fonts as small heap records
 * behind opaque handles. A CPaintDC opens its painter only during the window's paint event;
 * outside it, fills and text report failure. Text colour and background mode are kept in the
 * device and read at the next TextOut, while a selected font goes to the painter at once. CFont
 * and CBrush delete the handles they hold.
 */
#include "platform/gui/paint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdint>

#include "platform/gui/detail/gdi.h"
#include "platform/gui/detail/window_impl.h"

namespace win {

struct HBRUSH__ {
    COLORREF colour;
};

struct HFONT__ {
    QFont font;
};

namespace {

constexpr std::uintptr_t kLastSystemColourBrush = 64;

// The palette is read on each call, so a changed application palette shows at the next fill. An
// index without a case gets the window colour.
QColor SystemColour(int index) {
    const QPalette palette = QApplication::palette();
    switch (index) {
        case COLOR_WINDOW:
            return palette.color(QPalette::Base);
        case 8:  // COLOR_WINDOWTEXT
            return palette.color(QPalette::Text);
        case 15:  // COLOR_BTNFACE
            return palette.color(QPalette::Button);
        default:
            return palette.color(QPalette::Window);
    }
}

// The low four bits, the pitch, are masked off: FF_SWISS with a pitch of 2 is 0x22 and still gives
// SansSerif.
QFont::StyleHint HintOf(DWORD pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
        case 0x10:
            return QFont::Serif;
        case FF_SWISS:
            return QFont::SansSerif;
        case 0x30:
            return QFont::TypeWriter;
        case 0x40:
            return QFont::Cursive;
        case 0x50:
            return QFont::Decorative;
        default:
            return QFont::AnyStyle;
    }
}

}  // namespace

namespace detail {

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor ColourOf(COLORREF colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

COLORREF ColourRefOf(const QColor& colour) {
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
               static_cast<BYTE>(colour.blue()));
}

// A handle from 1 to 64 is not a pointer but a system colour index plus one: 16 means index 15,
// the button colour. Only a larger value is read as an HBRUSH__, and null means no colour.
std::optional<QColor> BrushColour(HBRUSH brush) {
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value == 0) {
        return std::nullopt;
    }
    if (value <= kLastSystemColourBrush) {
        return SystemColour(static_cast<int>(value) - 1);
    }
    return ColourOf(brush->colour);
}

QFont FontOf(HFONT font) {
    return font != nullptr ? font->font : QApplication::font();
}

}  // namespace detail

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = {left, top, right, bottom};
    return TRUE;
}

// The unnamed parameters are ignored. The caller owns the returned handle and must give it either
// to DeleteObject or to CFont::Attach, not to both.
HFONT CreateFont(int height, int, int, int, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD, DWORD, DWORD, DWORD, DWORD pitchAndFamily,
                 const char* faceName) {
    // The family goes to fontconfig, whose aliases serve Arial with Liberation Sans.
    QFont font(faceName != nullptr ? QString::fromLatin1(faceName) : QString());
    font.setStyleHint(HintOf(pitchAndFamily));
    if (height < 0) {
        font.setPixelSize(-height);  // the character height, without internal leading
    } else if (height > 0) {
        font.setPixelSize(height);  // the cell height: scale the character height down to it
        const int cell = QFontMetrics(font).height();
        if (cell > 0) {
            // Half of cell is added to round to the nearest: if size 16 measures 20 high, (256 +
            // 10) / 20 gives 13. The lower bound of 1 is there because a pixel size must be above
            // zero.
            font.setPixelSize(std::max(1, (height * height + cell / 2) / cell));
        }
    } else {
        font.setPixelSize(16);
    }
    if (weight > 0) {
        font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    }
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    return new HFONT__{font};
}

BOOL DeleteObject(HFONT font) {
    if (font == nullptr) {
        return FALSE;
    }
    delete font;
    return TRUE;
}

CBrush::CBrush(COLORREF colour) : m_hBrush(new HBRUSH__{colour}) {}

CBrush::~CBrush() {
    delete m_hBrush;
}

CFont::~CFont() {
    DeleteObject(m_hFont);
}

BOOL CFont::Attach(HFONT font) {
    if (font == nullptr) {
        return FALSE;
    }
    // The font held before is deleted, except when the same handle is attached again: deleting it
    // then would leave m_hFont pointing at freed memory.
    if (m_hFont != nullptr && m_hFont != font) {
        DeleteObject(m_hFont);
    }
    m_hFont = font;
    return TRUE;
}

struct PaintDevice {
    QPainter painter;
    CFont stockFont;
    // Starts at the device's own font, so the first SelectObject has one to hand back for
    // restoring.
    CFont* selected = &stockFont;
    int backgroundMode = OPAQUE;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backgroundColour = RGB(255, 255, 255);
};

CPaintDC::CPaintDC(CWnd* window) : m_pDevice(std::make_unique<PaintDevice>()) {
    WindowImpl* impl = window != nullptr ? window->Impl() : nullptr;
    // Painting happens only inside the window's paint event; elsewhere nothing is drawn.
    if (impl != nullptr && impl->m_bInPaint && impl->m_pWidget) {
        m_pDevice->painter.begin(impl->m_pWidget.data());
        m_pDevice->stockFont.Attach(new HFONT__{impl->m_pWidget->font()});
        m_pDevice->painter.setFont(impl->m_pWidget->font());
    }
}

CPaintDC::~CPaintDC() {
    if (m_pDevice->painter.isActive()) {
        m_pDevice->painter.end();
    }
}

int CPaintDC::FillRect(const RECT* rect, HBRUSH brush) {
    const std::optional<QColor> colour = detail::BrushColour(brush);
    if (rect == nullptr || !colour || !m_pDevice->painter.isActive()) {
        return 0;
    }
    m_pDevice->painter.fillRect(
        QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), *colour);
    return 1;
}

CFont* CPaintDC::SelectObject(CFont* font) {
    if (font == nullptr || font->GetSafeHandle() == nullptr) {
        return nullptr;
    }
    CFont* previous = m_pDevice->selected;
    // Only the pointer is kept, so the CFont must exist for as long as it is selected or may be
    // handed back.
    m_pDevice->selected = font;
    m_pDevice->painter.setFont(detail::FontOf(font->GetSafeHandle()));
    return previous;
}

int CPaintDC::SetBkMode(int mode) {
    return std::exchange(m_pDevice->backgroundMode, mode);
}

COLORREF CPaintDC::SetTextColor(COLORREF colour) {
    return std::exchange(m_pDevice->textColour, colour);
}

BOOL CPaintDC::TextOut(int x, int y, const std::string& text, int length) {
    QPainter& painter = m_pDevice->painter;
    // A negative length is refused before the cast below, which would turn it into a huge count
    // and draw the whole text.
    if (!painter.isActive() || length < 0) {
        return FALSE;
    }
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(length));
    const QString shown = detail::ToDisplay(text.substr(0, count));
    const QFontMetrics metrics(painter.font());
    // The point is the top left of the text, not its baseline.
    if (m_pDevice->backgroundMode == OPAQUE) {
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                         detail::ColourOf(m_pDevice->backgroundColour));
    }
    painter.setPen(detail::ColourOf(m_pDevice->textColour));
    // QPainter places text by its baseline: with y 10 and an ascent of 12 it draws at 22.
    painter.drawText(QPoint(x, y + metrics.ascent()), shown);
    return TRUE;
}

}  // namespace win
