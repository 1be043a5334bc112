// Window classes, the icons and cursor they name, and the system metrics.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/gui/detail/gdi.h"
#include "platform/gui/resources.h"

namespace win {
namespace {

// Guards g_classes, which AfxRegisterWndClass writes and FindWindowClass reads.
std::mutex g_classMutex;
std::map<std::string, detail::WindowClass> g_classes;

constexpr std::uintptr_t kArrowCursor = 32512;

}  // namespace

// An icon handle is the resource's number: the icon is shared, never freed, as the
// platform's loaded icons are.
HICON LoadIcon(UINT resourceId) {
    return FindIcon(resourceId) != nullptr
               ? reinterpret_cast<HICON>(static_cast<std::uintptr_t>(resourceId))
               : nullptr;
}

HCURSOR LoadCursor(void*, const char* cursorName) {
    // The arrow is the one cursor known here; any other name gives a null handle.
    return cursorName == IDC_ARROW ? reinterpret_cast<HCURSOR>(kArrowCursor) : nullptr;
}

// The name is built from the four values, so registering the same combination twice gives one name
// and one entry, rewritten with equal values. Style 3 with a null cursor, brush and icon becomes
// Afx:3:0:0:0.
std::string AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    const auto number = [](const void* value) {
        return std::to_string(reinterpret_cast<std::uintptr_t>(value));
    };
    std::string name = "Afx:" + std::to_string(classStyle) + ":" + number(cursor) + ":" +
                       number(background) + ":" + number(icon);
    std::lock_guard lock(g_classMutex);
    g_classes[name] = {classStyle, cursor, background, icon};
    return name;
}

int GetSystemMetrics(int index) {
    // The style needs a QApplication, so a call made before one is created, or under a plain
    // QCoreApplication, gets 0 for every index.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 0;
    }
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    switch (index) {
        case SM_CXSCREEN:
            return screen->geometry().width();
        case SM_CYSCREEN:
            return screen->geometry().height();
        case SM_CYCAPTION:
            return caption;
        case SM_CXFULLSCREEN:
            return screen->availableGeometry().width();
        case SM_CYFULLSCREEN:
            // The working area below a caption.
            return screen->availableGeometry().height() - caption;
        default:
            return 0;
    }
}

namespace detail {

// The pointer is used after the lock is released: map entries keep their address when others are
// added, and no code here erases one.
const WindowClass* FindWindowClass(const std::string& name) {
    std::lock_guard lock(g_classMutex);
    auto it = g_classes.find(name);
    return it != g_classes.end() ? &it->second : nullptr;
}

// Reads the number back out of a handle made by LoadIcon. A number without a resource gives an
// empty icon rather than an error.
QIcon IconOf(HICON icon) {
    const IconResource* resource =
        FindIcon(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(icon)));
    QIcon result;
    if (resource != nullptr) {
        for (const char* const* image : resource->images) {
            result.addPixmap(QPixmap(image));
        }
        for (const char* const* image : resource->images2x) {
            result.addPixmap(TwiceSizePixmap(image));
        }
    }
    return result;
}

QPixmap TwiceSizePixmap(const char* const* image) {
    QPixmap pixmap(image);
    // A 64 by 64 image then counts as 32 by 32 logical pixels, which lets QIcon choose it for
    // dense screens.
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

}  // namespace detail
}  // namespace win
