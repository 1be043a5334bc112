#pragma once
// The Qt side of brushes, fonts, icons and window classes.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <optional>
#include <string>

#include "platform/gui/paint.h"

namespace win::detail {

struct WindowClass {
    UINT style = 0;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
};
const WindowClass* FindWindowClass(const std::string& name);

QColor ColourOf(COLORREF colour);
COLORREF ColourRefOf(const QColor& colour);
// A solid brush's colour, or a system colour for the values COLOR_xxx + 1; none for null.
std::optional<QColor> BrushColour(HBRUSH brush);
QFont FontOf(HFONT font);
QIcon IconOf(HICON icon);
// One of an icon's images drawn at twice the size (IconResource::images2x), as a pixmap that
// takes the place of its plain twin on a scaled screen.
QPixmap TwiceSizePixmap(const char* const* image);

}  // namespace win::detail
