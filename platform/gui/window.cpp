/*
 * Gives each window object a Qt widget and carries out window calls on it. Work that touches a
 * widget runs on the interface thread: a call from another thread repeats itself there through
 * CallFor or Call, and then acts on the state in m_pImpl. CreateEx must succeed before the other
 * calls have an effect; without a window they return FALSE or an empty value, or do nothing.
 * Messages enter at WindowProc, which tries the handlers registered with MapMessage and MapCommand
 * before falling back to DefWindowProc and OnCommand.
 */
#include <QGuiApplication>
#include <QWidget>

#include "platform/gui/app.h"
#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/gdi.h"
#include "platform/gui/detail/window_impl.h"

namespace win {

using detail::Call;
using detail::CallFor;
using detail::OnInterfaceThread;
using detail::WorkArea;

namespace {

// Where the platform puts a window created with CW_USEDEFAULT.
QRect DefaultFrame(int x, int y, int width, int height) {
    // A default x makes y count for nothing, and a default width does the same to height. With a
    // work area of 1920 by 1040 at (0, 40), the defaults give a corner at (26, 66) and a size of
    // 1440 by 780. Explicit positions count from the work area's corner, not the screen's.
    const QRect work = WorkArea();
    const QPoint origin =
        x == CW_USEDEFAULT ? work.topLeft() + QPoint(26, 26) : QPoint(x, y) + work.topLeft();
    const QSize size = width == CW_USEDEFAULT ? work.size() * 3 / 4 : QSize(width, height);
    return {origin, size};
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd == nullptr) {
        return;
    }
    if (QCoreApplication::instance() != nullptr) {
        Call([this] { WindowImpl::Destroy(*this); });
    }
    // The handle is still set when Destroy was not run or did not clear it. The implementation is
    // then released rather than deleted, so that no widget is destroyed on the wrong thread.
    if (m_hWnd != nullptr) {
        // No interface thread to free it on any more; the process is ending.
        detail::UnregisterWindow(m_hWnd);
        (void)m_pImpl.release();
    }
}

BOOL CWnd::CreateEx(DWORD, const std::string& className, const std::string& caption, DWORD style,
                    int x, int y, int width, int height, HWND parent, void*, void*) {
    if (!OnInterfaceThread()) {
        return CallFor<BOOL>(FALSE, [&] {
            return CreateEx(0, className, caption, style, x, y, width, height, parent, nullptr);
        });
    }
    const detail::WindowClass* windowClass = detail::FindWindowClass(className);
    // A second creation on the same object, or an unregistered class name, fails here before
    // anything is allocated.
    if (m_hWnd != nullptr || windowClass == nullptr) {
        return FALSE;
    }
    auto impl = std::make_unique<WindowImpl>(detail::WindowKind::Frame, nullptr, true);
    auto* widget = new detail::HostWidget(impl.get());
    impl->m_pWidget = widget;
    impl->m_dwStyle = style;
    impl->m_strText = caption;
    impl->m_background = detail::BrushColour(windowClass->background);
    // Taken before the move below, which leaves impl empty; the later steps need the
    // implementation through this pointer.
    WindowImpl* raw = impl.get();
    WindowImpl::Attach(*this, std::move(impl), parent);

    // Set before the window is shown, because Qt hides a widget whose window flags change.
    widget->setWindowFlags(detail::TopLevelFlags(style, false));
    widget->setWindowTitle(detail::ToDisplay(caption));
    if (windowClass->icon != nullptr) {
        widget->setWindowIcon(detail::IconOf(windowClass->icon));
    }
    widget->setCursor(Qt::ArrowCursor);
    // With a background colour Qt is told not to erase before painting, so the window's own
    // painting must cover its whole area. Without one Qt still erases.
    widget->setAttribute(Qt::WA_OpaquePaintEvent, raw->m_background.has_value());
    raw->SetFrameRect(DefaultFrame(x, y, width, height));
    detail::SetTransientOwner(widget, parent);
    // Showing comes last, so that the window first appears with its frame, title and owner already
    // in place.
    if ((style & WS_VISIBLE) != 0) {
        ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CWnd::ShowWindow(int showCommand) {
    if (!OnInterfaceThread()) {
        return CallFor<BOOL>(FALSE, [&] { return ShowWindow(showCommand); });
    }
    if (m_pImpl == nullptr || !m_pImpl->m_pWidget) {
        return FALSE;
    }
    QWidget* widget = m_pImpl->m_pWidget;
    // The result is the visibility before the call, not success: showing a hidden window returns
    // FALSE.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (showCommand) {
        case SW_HIDE:
            widget->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            // Set before showMinimized, since Qt can deliver the state change before that call
            // returns.
            m_pImpl->m_bMinimizedByProgram = true;
            widget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            widget->showMaximized();
            break;
        // SW_SHOW and every command not named above end here. Only a top-level widget is also
        // raised and made active; a child is just shown.
        default:
            widget->show();
            if (widget->isWindow()) {
                if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
                    widget->raise();  // the offscreen platform has no stacking, and says so
                }
                widget->activateWindow();
                detail::MarkActive(m_hWnd);
            }
            break;
    }
    return wasVisible;
}

void CWnd::UpdateWindow() {
    if (!OnInterfaceThread()) {
        Call([this] { UpdateWindow(); });
        return;
    }
    if (m_pImpl != nullptr && m_pImpl->m_pWidget && m_pImpl->m_pWidget->isVisible()) {
        // repaint draws before it returns, where update would only queue the drawing.
        m_pImpl->m_pWidget->repaint();
    }
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!OnInterfaceThread()) {
        return CallFor<BOOL>(FALSE, [&] { return EnableWindow(enable); });
    }
    if (m_pImpl == nullptr || !m_pImpl->m_pWidget) {
        return FALSE;
    }
    // The result tells the earlier state: disabling an enabled window gives FALSE, disabling it
    // again gives TRUE. Qt also counts a child of a disabled parent as disabled.
    const BOOL wasDisabled = m_pImpl->m_pWidget->isEnabled() ? FALSE : TRUE;
    m_pImpl->m_pWidget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return CallFor<BOOL>(FALSE, [this] { return m_pImpl != nullptr && m_pImpl->IsEnabled(); });
}

BOOL CWnd::IsWindowVisible() const {
    return CallFor<BOOL>(FALSE, [this] { return m_pImpl != nullptr && m_pImpl->IsVisible(); });
}

BOOL CWnd::DestroyWindow() {
    if (!OnInterfaceThread()) {
        return CallFor<BOOL>(FALSE, [this] { return DestroyWindow(); });
    }
    return WindowImpl::Destroy(*this);
}

void CWnd::SetWindowText(const std::string& text) {
    if (!OnInterfaceThread()) {
        Call([&] { SetWindowText(text); });
        return;
    }
    if (m_pImpl != nullptr) {
        m_pImpl->SetText(text);
    }
}

std::string CWnd::GetWindowText() const {
    return CallFor<std::string>(
        {}, [this] { return m_pImpl != nullptr ? m_pImpl->m_strText : std::string(); });
}

CWnd* CWnd::GetDlgItem(int id) const {
    return detail::WindowObject(detail::FindControl(m_hWnd, id));
}

void CWnd::SetDlgItemText(int id, const std::string& text) {
    win::SetDlgItemText(m_hWnd, id, text.c_str());
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    if (!OnInterfaceThread()) {
        Call([&] { CenterWindow(alternateOwner); });
        return;
    }
    if (m_pImpl != nullptr) {
        // Without an alternate owner a null handle is passed on, leaving the choice of reference
        // to Centre.
        m_pImpl->Centre({alternateOwner != nullptr ? alternateOwner->m_hWnd : nullptr});
    }
}

CWnd* CWnd::GetParent() const {
    auto record = detail::FindWindowRecord(m_hWnd);
    // The parent is the owner in the window's record, not the Qt widget's parent, so no widget is
    // touched here.
    return record ? detail::WindowObject(record->owner) : nullptr;
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
    if (!OnInterfaceThread()) {
        return CallFor<BOOL>(FALSE, [&] { return GetWindowPlacement(placement); });
    }
    if (m_pImpl == nullptr || !m_pImpl->m_pWidget || placement == nullptr) {
        return FALSE;
    }
    const QWidget* widget = m_pImpl->m_pWidget;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // The order matters: a hidden window reports SW_HIDE even if minimized, and one that is both
    // minimized and maximized reports minimized.
    placement->showCmd = widget->isHidden()      ? SW_HIDE
                         : widget->isMinimized() ? SW_SHOWMINIMIZED
                         : widget->isMaximized() ? SW_SHOWMAXIMIZED
                                                 : SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    // Workspace coordinates: relative to the screen's working area.
    const QRect frame = m_pImpl->m_place.AskedFrame()
                            .value_or(m_pImpl->FrameRect())
                            .translated(-WorkArea().topLeft());
    // Right and bottom are exclusive, so they are computed from the size; QRect's own right() is
    // one less. A frame at 100 that is 400 wide gives 500, not 499.
    placement->rcNormalPosition = {frame.left(), frame.top(), frame.left() + frame.width(),
                                   frame.top() + frame.height()};
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) {
    if (!OnInterfaceThread()) {
        return CallFor<BOOL>(FALSE, [&] { return SetWindowPlacement(placement); });
    }
    if (m_pImpl == nullptr || !m_pImpl->m_pWidget || placement == nullptr) {
        return FALSE;
    }
    const RECT& rect = placement->rcNormalPosition;
    // The reverse of GetWindowPlacement: the work area's corner is added back. With that corner at
    // (0, 40), a rectangle from (10, 20) to (410, 320) becomes a 400 by 300 frame at (10, 60).
    m_pImpl->SetFrameRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
                              .translated(WorkArea().topLeft()));
    // Only hiding a window that is already invisible is skipped; the frame above is set in either
    // case.
    if (placement->showCmd != SW_HIDE || m_pImpl->m_pWidget->isVisible()) {
        ShowWindow(static_cast<int>(placement->showCmd));
    }
    return TRUE;
}

void CWnd::GetClientRect(RECT* rect) const {
    if (rect == nullptr) {
        return;
    }
    *rect = CallFor<RECT>({}, [this] {
        if (m_pImpl == nullptr || !m_pImpl->m_pWidget) {
            return RECT{};
        }
        return RECT{0, 0, m_pImpl->m_pWidget->width(), m_pImpl->m_pWidget->height()};
    });
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    // An empty caption becomes the application's name, and stays empty when there is no
    // application object.
    const std::string title =
        caption.empty() && AfxGetApp() != nullptr ? AfxGetApp()->m_strAppName : caption;
    return win::MessageBox(m_hWnd, text.c_str(), title.c_str(), type);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return win::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return win::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A mapped message ends here, so a handler mapped for WM_COMMAND itself keeps the command map
    // from being consulted.
    if (auto it = m_messageMap.find(message); it != m_messageMap.end()) {
        return it->second(wParam, lParam);
    }
    // The low word of wParam is the control's id and the high word its notification. Notifications
    // other than a click, and clicks without a handler, go on to OnCommand through DefWindowProc.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (auto it = m_commandMap.find(LOWORD(wParam)); it != m_commandMap.end()) {
            it->second();
            return 0;
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

void CWnd::MapMessage(UINT message, MessageHandler handler) {
    // Mapping the same message again replaces the earlier handler.
    m_messageMap[message] = std::move(handler);
}

void CWnd::MapCommand(int controlId, std::function<void()> handler) {
    m_commandMap[controlId] = std::move(handler);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // A dialog's close means Cancel; any other window goes.
            if (m_pImpl != nullptr && m_pImpl->m_kind == detail::WindowKind::Dialog) {
                // This calls OnCommand directly, past WindowProc's command map, so a handler
                // mapped for IDCANCEL is not looked up on this path.
                OnCommand(MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            } else {
                DestroyWindow();
            }
            return 0;
        case WM_COMMAND:
            // OnCommand's result is dropped; the sender gets 0 whether or not the command was
            // handled.
            OnCommand(wParam, lParam);
            return 0;
        case PBM_SETPOS:
        case PBM_SETRANGE32:
        case PBM_GETPOS:
            return m_pImpl != nullptr ? m_pImpl->ProgressMessage(message, wParam, lParam) : 0;
        default:
            return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}

void CWnd::PostNcDestroy() {}

}  // namespace win
