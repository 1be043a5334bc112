/*
 * Carries the program's CWnd windows on Qt widgets. Attach ties a CWnd, its WindowImpl and a
 * registered handle together; Destroy takes them apart in a fixed order, sending the last messages
 * while the CWnd can still answer them. HostWidget turns Qt's paint and close events into WM_PAINT
 * and WM_CLOSE calls on the CWnd. Placement works in frame coordinates: SetFrameRect and Centre
 * record in m_place what was wanted and use the margins known so far, so that ApplyAskedFrame and
 * Centre can run again once the window manager's frame is known.
 */
#include "platform/gui/detail/window_impl.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "platform/gui/app.h"
#include "platform/gui/detail/modal_loop.h"
#include "platform/gui/detail/window_manager.h"
#include "platform/kernel/codepage.h"

namespace win {

using detail::WindowKind;

WindowImpl::WindowImpl(WindowKind kind, QWidget* widget, bool ownsWidget)
    : m_kind(kind), m_pWidget(widget), m_bOwnsWidget(ownsWidget) {}

WindowImpl::~WindowImpl() {
    // The control objects go before the widget: AddControl makes them non-owning, so deleting them
    // leaves their widgets to Qt.
    m_controls.clear();
    if (m_bOwnsWidget && m_pWidget) {
        delete m_pWidget.data();
    }
}

HWND WindowImpl::Attach(CWnd& wnd, std::unique_ptr<WindowImpl> impl, HWND owner, int controlId,
                        UINT templateId) {
    impl->m_pWnd = &wnd;
    impl->m_hOwner = owner;
    impl->m_nControlId = controlId;
    impl->m_nTemplateId = templateId;
    // The record keeps raw pointers to both sides. They stay good when the impl is moved into the
    // CWnd below, since the move changes the owner and not the address.
    detail::WindowRecord record{&wnd, impl.get(), impl->m_kind, owner, controlId, templateId};
    HWND handle = detail::RegisterWindow(record);
    impl->m_hWnd = handle;
    wnd.m_hWnd = handle;
    if (detail::IsTopLevel(impl->m_kind) && impl->m_pWidget) {
        detail::WatchWindowManager(*impl->m_pWidget, handle);
    }
    wnd.m_pImpl = std::move(impl);
    return handle;
}

BOOL WindowImpl::Destroy(CWnd& wnd) {
    WindowImpl* impl = wnd.m_pImpl.get();
    // The flag stops a second run from inside the first, such as a WM_DESTROY handler that calls
    // DestroyWindow again; that call gets FALSE.
    if (impl == nullptr || impl->m_bDestroying) {
        return FALSE;
    }
    impl->m_bDestroying = true;
    HWND handle = wnd.m_hWnd;
    // Owned windows go first, while their owner still exists. Each handle is looked up again
    // because a handler run by an earlier destruction may have destroyed it too. Controls are
    // registered with this window as owner as well, so they are passed over here and detached
    // below.
    for (HWND owned : detail::OwnedWindows(handle)) {
        auto record = detail::FindWindowRecord(owned);
        if (record && record->kind != WindowKind::Control && record->wnd != nullptr) {
            record->wnd->DestroyWindow();
        }
    }
    if (impl->m_pModal != nullptr) {
        detail::EndModalLoop(*impl, impl->m_pModal->result);
    }
    if (impl->m_pWidget && detail::IsTopLevel(impl->m_kind)) {
        impl->m_pWidget->hide();
    }
    // Sent while the control handles are still registered, so a handler can still read its
    // controls; by WM_NCDESTROY they are gone.
    wnd.WindowProc(WM_DESTROY, 0, 0);
    // Just the handles and back pointers are cleared here. The control objects stay in m_controls
    // until the impl is deleted, so a CWnd pointer to one outlives this call until then.
    for (auto& control : impl->m_controls) {
        detail::UnregisterWindow(control->m_hWnd);
        control->m_hWnd = nullptr;
        if (control->m_pImpl) {
            control->m_pImpl->m_pWnd = nullptr;
        }
    }
    wnd.WindowProc(WM_NCDESTROY, 0, 0);
    detail::UnregisterWindow(handle);
    CWinApp* app = AfxGetApp();
    const bool isMain = app != nullptr && app->m_pMainWnd == &wnd;
    impl->m_pWnd = nullptr;
    wnd.m_hWnd = nullptr;
    // The widget may be in the middle of delivering the event that led here.
    wnd.m_pImpl.release()->deleteLater();
    if (isMain) {
        app->m_pMainWnd = nullptr;
        detail::EndProgramLoop();
    }
    // Last, because an override may delete the window object: neither wnd nor impl is touched
    // after it.
    wnd.PostNcDestroy();
    return TRUE;
}

// Needs this window's own handle, which becomes the control's owner, so Attach must have run for
// the window first. The returned pointer stays valid as more controls are added, since m_controls
// holds pointers and the objects themselves do not move.
CWnd* WindowImpl::AddControl(QWidget* control, int id, DWORD controlStyle, WindowKind controlKind) {
    auto object = std::make_unique<CWnd>();
    auto impl = std::make_unique<WindowImpl>(controlKind, control, false);
    impl->m_dwStyle = controlStyle;
    Attach(*object, std::move(impl), m_hWnd, id);
    m_controls.push_back(std::move(object));
    return m_controls.back().get();
}

void WindowImpl::SetText(const std::string& newText) {
    // Kept as given, before any conversion for display, and kept even when there is no widget to
    // show it.
    m_strText = newText;
    if (m_textSetter) {
        m_textSetter(newText);
        return;
    }
    if (!m_pWidget) {
        return;
    }
    const QString shown = detail::ToDisplay(newText);
    if (detail::IsTopLevel(m_kind)) {
        m_pWidget->setWindowTitle(shown);
    } else if (auto* label = qobject_cast<QLabel*>(m_pWidget.data())) {
        label->setText(shown);
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_pWidget.data())) {
        button->setText(shown);
    } else if (auto* group = qobject_cast<QGroupBox*>(m_pWidget.data())) {
        group->setTitle(shown);
    } else if (auto* edit = qobject_cast<QLineEdit*>(m_pWidget.data())) {
        edit->setText(shown);
    } else {
        m_pWidget->setWindowTitle(shown);
    }
}

LRESULT WindowImpl::ProgressMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* bar = qobject_cast<QProgressBar*>(m_pWidget.data());
    if (bar == nullptr) {
        return 0;
    }
    // A QProgressBar that has had no value yet stands one below its minimum; a fresh 0 to 100 bar
    // holds -1 and is reported as 0.
    const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    switch (message) {
        case PBM_SETPOS:
            // QProgressBar would ignore a value outside its range; the bar clamps it.
            bar->setValue(std::clamp(static_cast<int>(wParam), bar->minimum(), bar->maximum()));
            return previous;
        case PBM_SETRANGE32: {
            // The old range is read before the new one replaces it: minimum in the low word,
            // maximum in the high one, so 0 to 100 answers 0x00640000.
            const LRESULT range =
                MAKEWPARAM(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
            bar->setRange(static_cast<int>(wParam), static_cast<int>(lParam));
            return range;
        }
        default:
            return previous;
    }
}

bool WindowImpl::IsVisible() const {
    return m_pWidget && m_pWidget->isVisible();
}

bool WindowImpl::IsEnabled() const {
    return m_pWidget && m_pWidget->isEnabled();
}

QWidget* WindowImpl::TopWidget() const {
    return m_pWidget ? m_pWidget->window() : nullptr;
}

void WindowImpl::SetFrameRect(const QRect& frame) {
    m_place.AskFrame(frame, {});
    ApplyAskedFrame();
}

// Does nothing once m_place has left the FrameAsked state, so a late call from a show or from the
// manager's watch cannot undo a later centring.
void WindowImpl::ApplyAskedFrame() {
    const std::optional<QRect> frame = m_place.AskedFrame();
    if (!m_pWidget || !frame || !std::holds_alternative<detail::FrameAsked>(m_place.State())) {
        return;
    }
    const QMargins margins =
        m_pWidget->isWindow() ? detail::KnownFrameMargins(*m_pWidget) : QMargins();
    // Recorded again with the margins used this time; SetFrameRect had stored the frame with none.
    m_place.AskFrame(*frame, margins);
    // A 400 x 300 frame with margins of 4 at the left, right and bottom and 24 at the top leaves a
    // client of 392 x 272.
    const QSize client(frame->width() - margins.left() - margins.right(),
                       frame->height() - margins.top() - margins.bottom());
    // Without a sizing border the size is fixed, which also keeps the user from resizing the
    // window. Margins wider than the frame would give a negative size, hence the floor of zero.
    if ((m_dwStyle & WS_THICKFRAME) == 0 && m_pWidget->isWindow()) {
        m_pWidget->setFixedSize(client.expandedTo(QSize(0, 0)));
    } else {
        m_pWidget->resize(client);
    }
    MoveFrameTo(frame->topLeft(), margins);
}

namespace {

// Where the owner's frame is, or goes: until the manager sized it, a frame the program asked for,
// since the manager may already have moved the client into a frame whose margins Qt has not
// heard of yet (the client's rectangle would then centre the window a half title bar low).
QRect OwnerFrame(const WindowImpl& owner) {
    // The owner must have a widget; Centre makes sure by testing IsVisible first.
    const QWidget& widget = *owner.TopWidget();
    if (!detail::FrameSized(widget)) {
        if (const std::optional<QRect> asked = owner.m_place.AskedFrame()) {
            return *asked;
        }
    }
    return detail::FrameRectOf(widget);
}

}  // namespace

void WindowImpl::Centre(const Centring& centring) {
    if (!m_pWidget) {
        return;
    }
    QWidget* widget = m_pWidget;
    const QMargins margins = widget->isWindow() ? detail::KnownFrameMargins(*widget) : QMargins();
    const QRect frame =
        widget->isWindow() ? widget->geometry().marginsAdded(margins) : widget->geometry();
    QRect area;
    QRect bounds;
    if (!widget->isWindow()) {
        bounds = area = widget->parentWidget()->rect();
    } else {
        bounds = detail::WorkArea();
        WindowImpl* owner =
            centring.inWorkArea
                ? nullptr
                : detail::WindowImplOf(centring.over != nullptr ? centring.over : m_hOwner);
        // A hidden or minimised owner gives no useful place, so the window is centred in the work
        // area instead.
        const bool useOwner =
            owner != nullptr && owner->IsVisible() && !owner->TopWidget()->isMinimized();
        area = useOwner ? OwnerFrame(*owner) : bounds;
    }
    // QRect's right is left + width - 1, hence the + 1: in an area from 0 to 1919 a frame 400 wide
    // starts at 1920 / 2 - 200 = 760.
    int left = (area.left() + area.right() + 1) / 2 - frame.width() / 2;
    int top = (area.top() + area.bottom() + 1) / 2 - frame.height() / 2;
    // Kept on the screen, as the platform does.
    left = std::max(bounds.left(), std::min(left, bounds.right() + 1 - frame.width()));
    // The lower limit is applied last, so a frame too big for the screen keeps its top edge
    // visible: 900 high in a height of 768, it gets -132 from the inner step and then 0.
    top = std::max(bounds.top(), std::min(top, bounds.bottom() + 1 - frame.height()));
    if (widget->isWindow()) {
        // Remembered with the margins used, so that the centring can be repeated when the real
        // frame turns out different.
        m_place.CentreAt(centring, QPoint(left, top), margins);
    }
    MoveFrameTo(QPoint(left, top), margins);
}

void WindowImpl::MoveFrameTo(const QPoint& topLeft, const QMargins& margins) {
    if (!m_pWidget->isWindow()) {
        m_pWidget->move(topLeft);
        return;
    }
    // By the client's place, the known margins added: the widget's move adds the frame it last
    // measured, which for a window framed since may still be none (a title bar too high). Qt
    // places a window by the outer corner of its own X border, which its margins already
    // count: a border the manager drew on the client itself is taken off once.
    const int border = detail::OwnBorderWidth(*m_pWidget);
    // For a frame at (100, 50) with margins of 4 left and 24 top, the client goes to (104, 74), or
    // to (103, 73) with an own border of 1.
    m_pWidget->setGeometry(QRect(topLeft + QPoint(margins.left() - border, margins.top() - border),
                                 m_pWidget->size()));
}

QRect WindowImpl::FrameRect() const {
    if (!m_pWidget) {
        return {};
    }
    return m_pWidget->isWindow() ? detail::FrameRectOf(*m_pWidget) : m_pWidget->geometry();
}

namespace detail {

// An unknown frame and an absent one both come out as zero margins here; FrameSized tells whether
// the manager has reported any.
QMargins KnownFrameMargins(const QWidget& window) {
    if (window.windowHandle() == nullptr) {
        return {};
    }
    const QMargins reported = window.windowHandle()->frameMargins();
    return {std::max(reported.left(), 0), std::max(reported.top(), 0),
            std::max(reported.right(), 0), std::max(reported.bottom(), 0)};
}

bool FrameSized(const QWidget& window) {
    if (window.windowHandle() == nullptr) {
        return false;
    }
    const QMargins reported = window.windowHandle()->frameMargins();
    // All-zero margins count as not sized, so a window that never gets a frame stays unsized for
    // good.
    return reported.left() >= 0 && reported.top() >= 0 && reported.right() >= 0 &&
           reported.bottom() >= 0 && !reported.isNull();
}

QRect WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

QRect FrameRectOf(const QWidget& window) {
    return window.geometry().marginsAdded(KnownFrameMargins(window));
}

QString ToDisplay(const std::string& text) {
    return QString::fromStdString(DisplayText(text));
}

Qt::WindowFlags TopLevelFlags(DWORD style, bool dialog) {
    Qt::WindowFlags flags = dialog ? Qt::Dialog : Qt::Window;
    // Turns off Qt's default decorations, leaving the hints added below.
    flags |= Qt::CustomizeWindowHint;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are compared; a plain border
    // does not bring a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    } else if ((style & WS_POPUP) != 0) {
        flags |= Qt::FramelessWindowHint;
    }
    if ((style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((style & WS_MINIMIZEBOX) != 0) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if ((style & WS_MAXIMIZEBOX) != 0) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    return flags;
}

void SetTransientOwner(QWidget* widget, HWND owner) {
    WindowImpl* ownerImpl = WindowImplOf(owner);
    QWidget* ownerWidget = ownerImpl != nullptr ? ownerImpl->TopWidget() : nullptr;
    if (widget == nullptr || ownerWidget == nullptr) {
        return;
    }
    // Asking for the id makes Qt create the native window; before that windowHandle() may be null
    // and there is nothing to link.
    widget->winId();
    ownerWidget->winId();
    if (widget->windowHandle() != nullptr) {
        widget->windowHandle()->setTransientParent(ownerWidget->windowHandle());
    }
}

HostWidget::HostWidget(WindowImpl* impl) : m_pImpl(impl) {}

void HostWidget::paintEvent(QPaintEvent*) {
    // The painter ends with this block, before WM_PAINT is sent: Qt allows one active painter on a
    // widget, and the handler may need its own.
    if (m_pImpl->m_background) {
        QPainter painter(this);
        painter.fillRect(rect(), *m_pImpl->m_background);
    }
    if (m_pImpl->m_pWnd == nullptr) {
        return;
    }
    m_pImpl->m_bInPaint = true;
    m_pImpl->m_pWnd->WindowProc(WM_PAINT, 0, 0);
    m_pImpl->m_bInPaint = false;
}

void HostWidget::closeEvent(QCloseEvent* event) {
    // The framework decides what closing means; a disabled window cannot be closed, and a
    // window manager's close (its button, Alt+F4) reaches only a window with a system menu:
    // some window managers offer close whatever the hints say.
    event->ignore();
    // Spontaneous events come from the window system; a close() called by the program is not one
    // and needs no system menu.
    const bool fromWindowManager = event->spontaneous();
    if (m_pImpl->m_pWnd != nullptr && isEnabled() &&
        (!fromWindowManager || (m_pImpl->m_dwStyle & WS_SYSMENU) != 0)) {
        m_pImpl->m_pWnd->WindowProc(WM_CLOSE, 0, 0);
    }
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
    // Once Destroy has cleared m_pWnd, the widget may still live until its deferred deletion, and
    // its keys go to Qt's own handling.
    if (m_pImpl->m_kind == WindowKind::Dialog && m_pImpl->m_pWnd != nullptr) {
        DialogKey(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void HostWidget::showEvent(QShowEvent* event) {
    if (m_pImpl->m_pWnd != nullptr) {
        MarkActive(m_pImpl->m_hWnd);
        // A frame asked for before the window was shown is applied again with the margins known by
        // now.
        m_pImpl->ApplyAskedFrame();
    }
    QWidget::showEvent(event);
}

}  // namespace detail
}  // namespace win
