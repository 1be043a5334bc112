#include "platform/gui/detail/activation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_registry.h"

namespace win::detail {
namespace {

class ActivationWatch : public QObject {
  public:
    ActivationWatch(QWidget& widget, HWND window) : QObject(&widget), m_hWnd(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isWindow()) {
            return false;
        }
        if (event->type() == QEvent::WindowActivate) {
            Activated(*widget);
        } else if (event->type() == QEvent::WindowStateChange) {
            StateChanged(*widget, static_cast<QWindowStateChangeEvent*>(event)->oldState());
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
        if ((impl->m_dwStyle & WS_MINIMIZEBOX) == 0 && !impl->m_bMinimizedByProgram) {
            QTimer::singleShot(0, &widget, [widget = QPointer<QWidget>(&widget)] {
                if (widget) {
                    widget->showNormal();
                }
            });
        }
    }

    HWND m_hWnd;
};

}  // namespace

void WatchActivation(QWidget& widget, HWND window) {
    widget.installEventFilter(new ActivationWatch(widget, window));
}

void ActivateFrontmost(HWND window) {
    WindowImpl* target = WindowImplOf(LastActivePopup(window));
    QWidget* widget = target != nullptr ? target->TopWidget() : nullptr;
    if (widget == nullptr) {
        return;
    }
    // Later: the activation that is under way would otherwise end where it began.
    QTimer::singleShot(0, widget, [widget = QPointer<QWidget>(widget)] {
        if (!widget || !widget->isVisible()) {
            return;
        }
        if (widget->isMinimized()) {
            widget->showNormal();
        }
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            widget->raise();  // the offscreen platform has no stacking, and says so
        }
        widget->activateWindow();
    });
}

}  // namespace win::detail
