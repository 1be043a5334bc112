#include "platform/gui/detail/window_manager.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_place.h"
#include "platform/gui/detail/window_registry.h"

namespace win::detail {
namespace {

// The window that owns the window, directly or not, and is owned by none.
HWND TopOwner(HWND window) {
    for (WindowImpl* impl = WindowImplOf(window); impl != nullptr && impl->m_hOwner != nullptr;
         impl = WindowImplOf(window)) {
        window = impl->m_hOwner;
    }
    return window;
}

// Back from minimised into the state it had: a backdrop the manager maximised stays so.
void Unminimise(QWidget& widget) {
    widget.setWindowState(widget.windowState() & ~Qt::WindowMinimized);
}

using XReply = std::unique_ptr<void, decltype(&std::free)>;

xcb_connection_t* XConnection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether the window manager publishes a working area (_NET_WORKAREA on the root window).
bool WorkAreaPublished(xcb_connection_t* connection) {
    static constexpr char kName[] = "_NET_WORKAREA";
    auto* atomReply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    const XReply atomHeld(atomReply, &std::free);
    if (atomReply == nullptr || atomReply->atom == XCB_NONE) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* propertyReply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atomReply->atom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    const XReply propertyHeld(propertyReply, &std::free);
    return propertyReply != nullptr && xcb_get_property_value_length(propertyReply) >= 16;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const XReply held(reply, &std::free);
    return reply != nullptr ? reply->atom : XCB_NONE;
}

// The ICCCM names (WM_NAME, WM_ICON_NAME) beside Qt's EWMH ones: a Qt without Xlib sets only
// _NET_WM_NAME, and managers and tools that read the ICCCM names (twm, xdotool) see no title.
// STRING where the title is Latin-1, as ICCCM asks, else UTF8_STRING.
void SetIcccmNames(const QWidget& widget) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || !widget.testAttribute(Qt::WA_WState_Created) ||
        widget.windowHandle() == nullptr) {
        return;
    }
    const QString title = widget.windowHandle()->title();
    const bool latin1 = std::all_of(title.cbegin(), title.cend(),
                                    [](QChar letter) { return letter.unicode() <= 0xff; });
    const QByteArray bytes = latin1 ? title.toLatin1() : title.toUtf8();
    const xcb_atom_t type = latin1 ? xcb_atom_t{XCB_ATOM_STRING} : Atom(connection, "UTF8_STRING");
    const auto window = static_cast<xcb_window_t>(widget.winId());
    for (const xcb_atom_t name :
         {xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_WM_ICON_NAME}}) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, name, type, 8,
                            static_cast<uint32_t>(bytes.size()), bytes.constData());
    }
    xcb_flush(connection);
}

// A point of the X server's (device pixels) in Qt's coordinates of the window, which a scale
// (Xft.dpi, QT_SCALE_FACTOR) divides.
QPoint Logical(const QWidget& widget, QPoint device) {
    const qreal ratio =
        widget.windowHandle() != nullptr ? widget.windowHandle()->devicePixelRatio() : 1.0;
    return QPointF(device.x() / ratio, device.y() / ratio).toPoint();
}

xcb_timestamp_t LastUserTime();

// Asks the manager to activate the window (_NET_ACTIVE_WINDOW) on the reader's behalf: every
// activation the program asks hands on the one the reader's last key press or click chose, so
// it carries that input's time and says it comes from the reader's own action (a manager that
// turns down an application's request, herbstluftwm, grants this one). Qt defers its own request
// for a window that is not mapped, and a manager that hid the window on a minimise may ignore
// its map request (cwm) but show it again on this one.
void RequestActivation(const QWidget& widget) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || !widget.testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(widget.winId());
    event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;  // the reader's own action
    event.data.data32[1] = LastUserTime();
    const QWidget* active = QApplication::activeWindow();
    event.data.data32[2] = active != nullptr && active->testAttribute(Qt::WA_WState_Created)
                               ? static_cast<uint32_t>(active->winId())
                               : 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Whether the manager says it takes activation requests (_NET_ACTIVE_WINDOW in _NET_SUPPORTED).
bool ManagerTakesActivation(xcb_connection_t* connection) {
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t active = Atom(connection, "_NET_ACTIVE_WINDOW");
    if (supported == XCB_NONE || active == XCB_NONE) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    const XReply held(reply, &std::free);
    if (reply == nullptr) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, active) != atoms + count;
}

// Where no manager takes activation requests, the keyboard is given to the window directly.
// Qt's own focus request carries the time of the last event it saw, which the server ignores
// when the manager moved the focus later (xmonad, focusing a clicked window "now").
void FocusWithoutManager(const QWidget& widget) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || !widget.testAttribute(Qt::WA_WState_Created) ||
        ManagerTakesActivation(connection)) {
        return;
    }
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT,
                        static_cast<xcb_window_t>(widget.winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

// The window and its ancestors up to the child of the root that holds it: the manager's frame
// around it, or the window itself where the manager does not reparent (or none manages it).
std::vector<xcb_window_t> WindowAndAncestors(xcb_connection_t* connection, xcb_window_t window) {
    std::vector<xcb_window_t> windows{window};
    for (int depth = 0; depth < 16 && window != XCB_NONE; ++depth) {
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const XReply treeHeld(tree, &std::free);
        if (tree == nullptr || tree->parent == tree->root || tree->parent == XCB_NONE) {
            break;
        }
        window = tree->parent;
        windows.push_back(window);
    }
    return windows;
}

xcb_window_t TopLevelOf(xcb_connection_t* connection, xcb_window_t window) {
    return WindowAndAncestors(connection, window).back();
}

// The frame of a window the manager framed, where the X server has it: a manager that places
// every window itself (weston) sends no configure event for Qt to learn the client's place
// from, and where it publishes no frame extents Qt may not have measured the frame; then the
// manager's own window around the client (a child of the root) is the frame. None where the
// window is not framed yet, or not by a window of the manager's (XWayland under sway).
std::optional<QRect> FrameOnScreen(const QWidget& widget) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || !widget.testAttribute(Qt::WA_WState_Created)) {
        return FrameSized(widget) ? std::optional<QRect>(FrameRectOf(widget)) : std::nullopt;
    }
    const auto client = static_cast<xcb_window_t>(widget.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, client, root, 0, 0), nullptr);
    const XReply originHeld(origin, &std::free);
    if (origin == nullptr) {
        return std::nullopt;
    }
    if (FrameSized(widget)) {
        return QRect(Logical(widget, QPoint(origin->dst_x, origin->dst_y)), widget.size())
            .marginsAdded(KnownFrameMargins(widget));
    }
    const xcb_window_t window = TopLevelOf(connection, client);
    if (window == client) {
        return std::nullopt;
    }
    auto* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const XReply geometryHeld(geometry, &std::free);
    if (geometry == nullptr) {
        return std::nullopt;
    }
    const int border = geometry->border_width;
    return QRect(Logical(widget, QPoint(geometry->x, geometry->y)),
                 Logical(widget, QPoint(geometry->x + geometry->width + 2 * border,
                                        geometry->y + geometry->height + 2 * border)) -
                     QPoint(1, 1));
}

constexpr char kWatchName[] = "windowManagerWatch";

class WindowManagerWatch : public QObject {
  public:
    WindowManagerWatch(QWidget& widget, HWND window) : QObject(&widget), m_hWnd(window) {
        setObjectName(kWatchName);
        m_fallback.setInterval(kFallbackMs);
        connect(&m_fallback, &QTimer::timeout, this, [this] { FallbackLook(); });
    }

    static WindowManagerWatch* Of(const QWidget* widget) {
        QObject* watch = widget != nullptr
                             ? widget->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly)
                             : nullptr;
        return static_cast<WindowManagerWatch*>(watch);
    }

    // The X server announced a new place, a frame or its extents for the window, which Qt may
    // take in without a move event of its own. Not the focus: a placement it set off right after
    // a click made xmonad give the keyboard back to the clicked window.
    void Announced(QWidget& widget) { FollowPlace(widget, Look::Announced); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isWindow()) {
            return false;
        }
        if (event->type() == QEvent::WindowActivate) {
            Activated(*widget);
        } else if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
            SetIcccmNames(*widget);
        } else if (event->type() == QEvent::WindowStateChange) {
            StateChanged(*widget, static_cast<QWindowStateChangeEvent*>(event)->oldState());
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                   event->type() == QEvent::Paint) {
            // A window centred before it was framed does not move when it is (the manager
            // keeps it where it is): its first paint comes after the manager framed it.
            FollowPlace(*widget, Look::Announced);
            FollowLateFraming(*widget, event->type() == QEvent::Paint);
            if (event->type() == QEvent::Paint && !m_bPainted) {
                m_bPainted = true;
                StartFallback();
            }
        }
        return false;
    }

  private:
    void Activated(const QWidget& widget) const {
        if (LastActivePopup(m_hWnd) != m_hWnd) {
            ActivateFrontmost(m_hWnd);
        } else if (widget.isEnabled()) {
            MarkActive(m_hWnd);
        }
    }

    void StateChanged(QWidget& widget, Qt::WindowStates oldState) const {
        WindowImpl* impl = WindowImplOf(m_hWnd);
        if (impl == nullptr) {
            return;
        }
        if (!widget.isMinimized()) {
            impl->m_bMinimizedByProgram = false;
            // Back from the minimised state: the keyboard goes where it belongs, also where the
            // manager left no window active at all.
            if ((oldState & Qt::WindowMinimized) != 0) {
                ActivateFrontmost(m_hWnd);
            }
            return;
        }
        // Without a minimise box only the program minimises; some window managers offer it
        // anyway (openbox keeps it whatever the hints say).
        // A manager that hid the window may ignore its map request (cwm keeps it hidden, and a
        // hidden backdrop bares the root, whose clicks open cwm's menu): an activation request
        // brings it back there.
        if ((impl->m_dwStyle & WS_MINIMIZEBOX) == 0 && !impl->m_bMinimizedByProgram) {
            QTimer::singleShot(0, &widget, [widget = QPointer<QWidget>(&widget), window = m_hWnd] {
                if (!widget) {
                    return;
                }
                Unminimise(*widget);
                // Asked for the window itself first, so a hidden owner shows again; an owner
                // then hands the activation on to its pop-up.
                RequestActivation(*widget);
                if (LastActivePopup(window) != window) {
                    ActivateFrontmost(window);
                }
            });
        }
    }

    // The window's place moved on by its frame as it is now, and what the place asks done.
    void FollowPlace(QWidget& widget, Look look) {
        WindowImpl* impl = WindowImplOf(m_hWnd);
        if (impl == nullptr || widget.windowHandle() == nullptr || !widget.isVisible()) {
            return;
        }
        FrameSeen seen;
        seen.margins = KnownFrameMargins(widget);
        seen.sized = FrameSized(widget);
        const bool asked = std::holds_alternative<FrameAsked>(impl->m_place.State());
        // The server asked only where the answer counts: a frame asked is judged last, and
        // then not while the manager keeps it maximised.
        if ((impl->m_place.Centred() != nullptr && seen.sized) ||
            (asked && look == Look::LastFallback && !widget.isMaximized())) {
            seen.onScreen = FrameOnScreen(widget);
        }
        seen.area = WorkArea();
        if (asked && look == Look::LastFallback) {
            xcb_connection_t* connection = XConnection();
            seen.areaPublished = connection == nullptr || WorkAreaPublished(connection);
        }
        switch (impl->m_place.Follow(seen, look)) {
            case PlaceAction::None:
                LookAgainLater(impl->m_place.Centred(), seen, look);
                break;
            case PlaceAction::PlaceFrame:
                impl->ApplyAskedFrame();
                break;
            case PlaceAction::Centre:
                impl->Centre(impl->m_place.Centred()->how);
                RecentreOwned(m_hWnd);
                if (look == Look::Announced) {
                    StartFallback();
                }
                break;
            case PlaceAction::MoveBack:
                impl->MoveFrameTo(impl->m_place.Centred()->at, impl->m_place.Centred()->margins);
                break;
            case PlaceAction::Maximise:
                widget.setWindowState(widget.windowState() | Qt::WindowMaximized);
                break;
        }
    }

    // Some changes come with no event to tell: Qt measures a frame without published extents
    // from the window tree, which a manager still building the frame changes under it (i3); a
    // manager that adopts windows already shown may keep one where it was (mutter); one that
    // places every window itself sends no configure event (weston). The one fallback looks a
    // few times, a little apart, after the window is first painted, centred anew or adopted.
    static constexpr int kFallbackLooks = 3;
    static constexpr int kFallbackMs = 250;
    // A manager that frames a window late (a loaded machine) may place it itself after the
    // fallback's last look: the frame it announces away from the centred point starts the
    // fallback again, a few times a centring at most.
    static constexpr int kLateRestarts = 4;
    void LookAgainLater(const CentredAt* centred, const FrameSeen& seen, Look look) {
        if (look != Look::Announced || centred == nullptr || centred->seen || !seen.onScreen ||
            m_fallback.isActive()) {
            return;
        }
        if (centred->at != m_restartsFor) {
            m_restartsFor = centred->at;
            m_nRestarts = 0;
        }
        if (m_nRestarts < kLateRestarts) {
            ++m_nRestarts;
            StartFallback();
        }
    }
    void StartFallback() {
        m_nLooksLeft = kFallbackLooks;
        m_fallback.start();
    }
    void FallbackLook() {
        m_nLooksLeft = std::max(m_nLooksLeft - 1, 0);
        if (m_nLooksLeft == 0) {
            m_fallback.stop();
        }
        auto* widget = qobject_cast<QWidget*>(parent());
        if (widget != nullptr) {
            FollowPlace(*widget, m_nLooksLeft == 0 ? Look::LastFallback : Look::Fallback);
        }
    }

    // A pop-up centred over its owner before the owner moved to take its frame into account
    // moves with it, as it would have been centred had the frame been known.
    static void RecentreOwned(HWND owner) {
        for (HWND owned : OwnedWindows(owner)) {
            WindowImpl* impl = WindowImplOf(owned);
            const auto record = FindWindowRecord(owned);
            const CentredAt* centred = impl != nullptr ? impl->m_place.Centred() : nullptr;
            if (!record || !IsTopLevel(record->kind) || !impl->IsVisible() || centred == nullptr ||
                centred->how.inWorkArea ||
                (centred->how.over != nullptr && centred->how.over != owner)) {
                continue;
            }
            impl->Centre(centred->how);
            RecentreOwned(owned);
        }
    }

    static void FallbackForTree(HWND owner) {
        WindowImpl* impl = WindowImplOf(owner);
        if (WindowManagerWatch* watch = Of(impl != nullptr ? impl->TopWidget() : nullptr)) {
            watch->StartFallback();
        }
        for (HWND owned : OwnedWindows(owner)) {
            const auto record = FindWindowRecord(owned);
            if (record && IsTopLevel(record->kind)) {
                FallbackForTree(owned);
            }
        }
    }

    // A manager started after the window was shown frames it without giving any window the
    // keyboard: once framed, the frontmost pop-up of its owners takes it, as an activation does.
    void FollowLateFraming(const QWidget& widget, bool painted) {
        if (!widget.isVisible()) {
            return;
        }
        if (!FrameSized(widget)) {
            m_bShownUnframed = m_bShownUnframed || painted;
        } else if (m_bShownUnframed) {
            m_bShownUnframed = false;
            ActivateFrontmost(TopOwner(m_hWnd));
            // The manager took every window shown, but only some of them hear of it.
            FallbackForTree(TopOwner(m_hWnd));
        }
    }

    HWND m_hWnd;
    QTimer m_fallback;
    int m_nLooksLeft = 0;
    int m_nRestarts = 0;            // fallbacks started again by late frames for the centring at
    QPoint m_restartsFor;           // that centred point
    bool m_bPainted = false;        // the fallback first looks once the window is painted
    bool m_bShownUnframed = false;  // painted on the screen before any manager framed it
};

// The X events that announce a window's place or frame, handed to the window's watch once Qt
// has taken them in.
class FrameAnnouncements : public QObject, public QAbstractNativeEventFilter {
  public:
    static constexpr char kName[] = "frameAnnouncements";
    explicit FrameAnnouncements(QObject* parent) : QObject(parent) { setObjectName(kName); }

    bool nativeEventFilter(const QByteArray& eventType, void* message,
                           qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t window = XCB_NONE;
        switch (event->response_type & 0x7f) {  // the manager's own are marked sent
            case XCB_KEY_PRESS:
                m_lastUserTime = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
                return false;
            case XCB_BUTTON_PRESS:
                m_lastUserTime = reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
                return false;
            case XCB_CONFIGURE_NOTIFY:
                window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
                break;
            case XCB_REPARENT_NOTIFY:
                window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (property->atom != FrameExtentsAtom()) {
                    return false;
                }
                window = property->window;
                break;
            }
            default:
                return false;
        }
        QTimer::singleShot(0, this, [window] { Announced(window); });
        return false;
    }

  private:
    xcb_atom_t FrameExtentsAtom() {
        if (m_frameExtents == XCB_NONE && XConnection() != nullptr) {
            m_frameExtents = Atom(XConnection(), "_NET_FRAME_EXTENTS");
        }
        return m_frameExtents;
    }

    static void Announced(xcb_window_t window) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->testAttribute(Qt::WA_WState_Created) ||
                static_cast<xcb_window_t>(top->winId()) != window) {
                continue;
            }
            if (WindowManagerWatch* watch = WindowManagerWatch::Of(top)) {
                watch->Announced(*top);
            }
        }
    }

    xcb_atom_t m_frameExtents = XCB_NONE;

  public:
    xcb_timestamp_t m_lastUserTime = XCB_CURRENT_TIME;  // of the reader's last key press or click
};

xcb_timestamp_t LastUserTime() {
    const auto* announcements = static_cast<const FrameAnnouncements*>(
        qApp->findChild<QObject*>(FrameAnnouncements::kName, Qt::FindDirectChildrenOnly));
    return announcements != nullptr ? announcements->m_lastUserTime : XCB_CURRENT_TIME;
}

}  // namespace

void WatchWindowManager(QWidget& widget, HWND window) {
    widget.installEventFilter(new WindowManagerWatch(widget, window));
    if (XConnection() != nullptr &&
        qApp->findChild<QObject*>(FrameAnnouncements::kName, Qt::FindDirectChildrenOnly) ==
            nullptr) {
        qApp->installNativeEventFilter(new FrameAnnouncements(qApp));
    }
}

namespace {

// A manager may turn an activation request down when it carries a time older than the reader's
// last click (mutter, kwin), or take the keyboard back to the clicked owner after it granted the
// request, with no focus event for the program to see. Qt's own record of the active window then
// names the pop-up while the X server's input focus is on the owner: the server is asked, and
// the request made again while the keyboard is in one of the pop-up's owners.
constexpr int kActivationTries = 5;
constexpr int kActivationRetryMs = 150;

// The program's top-level widget whose X window holds the input focus or contains the window
// that does; null where another program or nothing holds it.
QWidget* InputFocusHolder(xcb_connection_t* connection) {
    auto* focusReply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const XReply focusHeld(focusReply, &std::free);
    if (focusReply == nullptr || focusReply->focus == XCB_NONE) {
        return nullptr;
    }
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (const xcb_window_t window : WindowAndAncestors(connection, focusReply->focus)) {
        for (QWidget* topLevel : topLevels) {
            if (topLevel->testAttribute(Qt::WA_WState_Created) && topLevel->winId() == window) {
                return topLevel;
            }
        }
    }
    return nullptr;
}

// Whether the widget is the window of one of the pop-up's owners, direct or not.
bool IsOwnerOf(const QWidget* widget, HWND popup) {
    const WindowImpl* impl = WindowImplOf(popup);
    for (HWND owner = impl != nullptr ? impl->m_hOwner : nullptr; owner != nullptr;) {
        const WindowImpl* ownerImpl = WindowImplOf(owner);
        if (ownerImpl == nullptr) {
            return false;
        }
        if (ownerImpl->TopWidget() == widget) {
            return true;
        }
        owner = ownerImpl->m_hOwner;
    }
    return false;
}

// Whether one of the pop-up's shown owners is stacked above it, by the frames the X server has.
bool OwnerStackedAbove(xcb_connection_t* connection, const QWidget& popup, HWND popupHandle) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    const XReply treeHeld(tree, &std::free);
    if (tree == nullptr || !popup.testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    const xcb_window_t* begin = xcb_query_tree_children(tree);
    const xcb_window_t* end = begin + xcb_query_tree_children_length(tree);  // bottom to top
    const xcb_window_t* popupAt =
        std::find(begin, end, TopLevelOf(connection, static_cast<xcb_window_t>(popup.winId())));
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == &popup || !widget->isVisible() ||
            !widget->testAttribute(Qt::WA_WState_Created) || !IsOwnerOf(widget, popupHandle)) {
            continue;
        }
        const xcb_window_t* ownerAt = std::find(
            begin, end, TopLevelOf(connection, static_cast<xcb_window_t>(widget->winId())));
        if (ownerAt != end && popupAt != end && ownerAt > popupAt) {
            return true;
        }
    }
    return false;
}

// Whether the activation of the pop-up is to be asked again: the keyboard is still in one of
// its owners, which was to hand it on, or the manager raised an owner over it after granting
// it (jwm raises the window its switch chose when the key is let go). Not where the reader has
// since chosen another window, of another program or of Setup's own (a second pop-up beside it).
bool ActivationRefused(const QWidget& popup, HWND popupHandle) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr) {
        return !popup.isActiveWindow() && IsOwnerOf(QApplication::activeWindow(), popupHandle);
    }
    const QWidget* holder = InputFocusHolder(connection);
    if (holder == &popup) {
        return OwnerStackedAbove(connection, popup, popupHandle);
    }
    return holder != nullptr && IsOwnerOf(holder, popupHandle);
}

void ActivateFrontmostTry(HWND window, int triesLeft, int delayMs) {
    const HWND popup = LastActivePopup(window);
    WindowImpl* target = WindowImplOf(popup);
    QWidget* widget = target != nullptr ? target->TopWidget() : nullptr;
    if (widget == nullptr) {
        return;
    }
    const bool first = triesLeft == kActivationTries;
    QTimer::singleShot(
        delayMs, widget, [widget = QPointer<QWidget>(widget), window, popup, triesLeft, first] {
            if (!widget || !widget->isVisible() || (!first && !ActivationRefused(*widget, popup))) {
                return;
            }
            if (widget->isMinimized()) {
                Unminimise(*widget);
            }
            if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
                widget->raise();  // the offscreen platform has no stacking, and says so
            }
            widget->activateWindow();
            if (!first) {
                RequestActivation(*widget);  // turned down as the application's own
                FocusWithoutManager(*widget);
            }
            if (triesLeft > 1) {
                ActivateFrontmostTry(window, triesLeft - 1, kActivationRetryMs);
            }
        });
}

}  // namespace

int OwnBorderWidth(const QWidget& widget) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || !widget.testAttribute(Qt::WA_WState_Created) ||
        widget.windowHandle() == nullptr) {
        return 0;
    }
    const auto window = static_cast<xcb_window_t>(widget.winId());
    auto* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const XReply geometryHeld(geometry, &std::free);
    if (geometry == nullptr) {
        return 0;
    }
    // A border of part of Qt's pixel (1 px at scale 2) is rounded into Qt's margins unlike its
    // moves: taken off, it moved the frames by a pixel each time they were measured (xmonad).
    const qreal ratio = widget.windowHandle()->devicePixelRatio();
    const qreal border = geometry->border_width / ratio;
    return std::abs(border - std::round(border)) < 0.01 ? static_cast<int>(std::round(border)) : 0;
}

void ActivateFrontmost(HWND window) {
    // Later: the activation that is under way would otherwise end where it began.
    ActivateFrontmostTry(window, kActivationTries, 0);
}

}  // namespace win::detail
