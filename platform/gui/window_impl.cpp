#include "platform/gui/detail/window_impl.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "platform/gui/app.h"
#include "platform/gui/detail/modal_loop.h"
#include "platform/kernel/codepage.h"

namespace win {

using detail::WindowKind;

WindowImpl::WindowImpl(WindowKind kind, QWidget* widget, bool ownsWidget)
    : kind(kind), widget(widget), ownsWidget(ownsWidget) {}

WindowImpl::~WindowImpl() {
    m_controls.clear();
    if (ownsWidget && widget) {
        delete widget.data();
    }
}

HWND WindowImpl::Attach(CWnd& wnd, std::unique_ptr<WindowImpl> impl, HWND owner, int controlId,
                        UINT templateId) {
    impl->wnd = &wnd;
    impl->owner = owner;
    impl->controlId = controlId;
    impl->templateId = templateId;
    detail::WindowRecord record{&wnd, impl.get(), impl->kind, owner, controlId, templateId};
    HWND handle = detail::RegisterWindow(record);
    impl->hwnd = handle;
    wnd.m_hWnd = handle;
    wnd.m_pImpl = std::move(impl);
    return handle;
}

BOOL WindowImpl::Destroy(CWnd& wnd) {
    WindowImpl* impl = wnd.m_pImpl.get();
    if (impl == nullptr || impl->destroying) {
        return FALSE;
    }
    impl->destroying = true;
    HWND handle = wnd.m_hWnd;
    for (HWND owned : detail::OwnedWindows(handle)) {
        auto record = detail::FindWindowRecord(owned);
        if (record && record->kind != WindowKind::Control && record->wnd != nullptr) {
            record->wnd->DestroyWindow();
        }
    }
    if (impl->modal != nullptr) {
        detail::EndModalLoop(*impl, impl->modal->result);
    }
    if (impl->widget && detail::IsTopLevel(impl->kind)) {
        impl->widget->hide();
    }
    wnd.WindowProc(WM_DESTROY, 0, 0);
    for (auto& control : impl->m_controls) {
        detail::UnregisterWindow(control->m_hWnd);
        control->m_hWnd = nullptr;
        if (control->m_pImpl) {
            control->m_pImpl->wnd = nullptr;
        }
    }
    wnd.WindowProc(WM_NCDESTROY, 0, 0);
    detail::UnregisterWindow(handle);
    CWinApp* app = AfxGetApp();
    const bool isMain = app != nullptr && app->m_pMainWnd == &wnd;
    impl->wnd = nullptr;
    wnd.m_hWnd = nullptr;
    // The widget may be in the middle of delivering the event that led here.
    wnd.m_pImpl.release()->deleteLater();
    if (isMain) {
        app->m_pMainWnd = nullptr;
        detail::EndProgramLoop();
    }
    wnd.PostNcDestroy();
    return TRUE;
}

CWnd* WindowImpl::AddControl(QWidget* control, int id, DWORD controlStyle, WindowKind controlKind) {
    auto object = std::make_unique<CWnd>();
    auto impl = std::make_unique<WindowImpl>(controlKind, control, false);
    impl->style = controlStyle;
    Attach(*object, std::move(impl), hwnd, id);
    m_controls.push_back(std::move(object));
    return m_controls.back().get();
}

void WindowImpl::SetText(const std::string& newText) {
    text = newText;
    if (textSetter) {
        textSetter(newText);
        return;
    }
    if (!widget) {
        return;
    }
    const QString shown = detail::ToDisplay(newText);
    if (detail::IsTopLevel(kind)) {
        widget->setWindowTitle(shown);
    } else if (auto* label = qobject_cast<QLabel*>(widget.data())) {
        label->setText(shown);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget.data())) {
        button->setText(shown);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget.data())) {
        group->setTitle(shown);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget.data())) {
        edit->setText(shown);
    } else {
        widget->setWindowTitle(shown);
    }
}

LRESULT WindowImpl::ProgressMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* bar = qobject_cast<QProgressBar*>(widget.data());
    if (bar == nullptr) {
        return 0;
    }
    const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    switch (message) {
        case PBM_SETPOS:
            // QProgressBar would ignore a value outside its range; the bar clamps it.
            bar->setValue(std::clamp(static_cast<int>(wParam), bar->minimum(), bar->maximum()));
            return previous;
        case PBM_SETRANGE32: {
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
    return widget && widget->isVisible();
}

bool WindowImpl::IsEnabled() const {
    return widget && widget->isEnabled();
}

QWidget* WindowImpl::TopWidget() const {
    return widget ? widget->window() : nullptr;
}

void WindowImpl::SetFrameRect(const QRect& frame) {
    pendingFrame = frame;
    ApplyPendingFrame();
}

void WindowImpl::ApplyPendingFrame() {
    if (!widget || !pendingFrame) {
        return;
    }
    QMargins margins;
    if (widget->isWindow() && widget->windowHandle() != nullptr) {
        margins = widget->windowHandle()->frameMargins();
    }
    appliedMargins = margins;
    const QSize client(pendingFrame->width() - margins.left() - margins.right(),
                       pendingFrame->height() - margins.top() - margins.bottom());
    if ((style & WS_THICKFRAME) == 0 && widget->isWindow()) {
        widget->setFixedSize(client.expandedTo(QSize(0, 0)));
    } else {
        widget->resize(client);
    }
    widget->move(pendingFrame->topLeft());
}

QRect WindowImpl::FrameRect() const {
    if (!widget) {
        return {};
    }
    return widget->isWindow() ? widget->frameGeometry() : widget->geometry();
}

namespace detail {

QString ToDisplay(const std::string& text) {
    return QString::fromStdString(DisplayText(text));
}

Qt::WindowFlags TopLevelFlags(DWORD style, bool dialog) {
    Qt::WindowFlags flags = dialog ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint;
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
    widget->winId();
    ownerWidget->winId();
    if (widget->windowHandle() != nullptr) {
        widget->windowHandle()->setTransientParent(ownerWidget->windowHandle());
    }
}

HostWidget::HostWidget(WindowImpl* impl) : m_pImpl(impl) {}

void HostWidget::paintEvent(QPaintEvent*) {
    if (m_pImpl->background) {
        QPainter painter(this);
        painter.fillRect(rect(), *m_pImpl->background);
    }
    if (m_pImpl->wnd == nullptr) {
        return;
    }
    m_pImpl->inPaint = true;
    m_pImpl->wnd->WindowProc(WM_PAINT, 0, 0);
    m_pImpl->inPaint = false;
}

void HostWidget::closeEvent(QCloseEvent* event) {
    // The framework decides what closing means; a disabled window cannot be closed, and a
    // window manager's close (its button, Alt+F4) reaches only a window with a system menu:
    // some window managers offer close whatever the hints say.
    event->ignore();
    const bool fromWindowManager = event->spontaneous();
    if (m_pImpl->wnd != nullptr && isEnabled() &&
        (!fromWindowManager || (m_pImpl->style & WS_SYSMENU) != 0)) {
        m_pImpl->wnd->WindowProc(WM_CLOSE, 0, 0);
    }
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
    if (m_pImpl->kind == WindowKind::Dialog && m_pImpl->wnd != nullptr) {
        DialogKey(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void HostWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_pImpl->hwnd) {
        if (isEnabled()) {
            MarkActive(m_pImpl->hwnd);
        } else {
            PassActivationOn();
        }
    }
    if (event->type() == QEvent::WindowStateChange && isWindow()) {
        UndoForbiddenMinimize();
    }
    QWidget::changeEvent(event);
}

void HostWidget::PassActivationOn() {
    const HWND popup = LastActivePopup(m_pImpl->hwnd);
    WindowImpl* target = popup != m_pImpl->hwnd ? WindowImplOf(popup) : nullptr;
    if (target == nullptr || target->TopWidget() == nullptr) {
        return;
    }
    // Later: the activation that is under way would otherwise end where it began.
    QTimer::singleShot(0, target->TopWidget(), [widget = QPointer<QWidget>(target->TopWidget())] {
        if (widget && widget->isVisible()) {
            widget->raise();
            widget->activateWindow();
        }
    });
}

void HostWidget::UndoForbiddenMinimize() {
    if (!isMinimized()) {
        m_pImpl->minimizedByProgram = false;
        return;
    }
    // Without a minimise box only the program minimises; some window managers offer it anyway.
    if ((m_pImpl->style & WS_MINIMIZEBOX) == 0 && !m_pImpl->minimizedByProgram) {
        QTimer::singleShot(0, this, [this] { showNormal(); });
    }
}

void HostWidget::FollowFrameMargins() {
    if (!m_pImpl->pendingFrame || !isWindow() || windowHandle() == nullptr || !isVisible()) {
        return;
    }
    if (windowHandle()->frameMargins() != m_pImpl->appliedMargins) {
        m_pImpl->ApplyPendingFrame();
    }
}

void HostWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FollowFrameMargins();
}

void HostWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FollowFrameMargins();
}

void HostWidget::showEvent(QShowEvent* event) {
    if (m_pImpl->wnd != nullptr) {
        MarkActive(m_pImpl->hwnd);
        m_pImpl->ApplyPendingFrame();
    }
    QWidget::showEvent(event);
}

}  // namespace detail
}  // namespace win
