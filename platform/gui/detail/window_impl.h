#pragma once
// The Qt side of one window, and the widget that stands for a framework window.
#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/detail/window_place.h"
#include "platform/gui/detail/window_registry.h"
#include "platform/gui/window.h"

namespace win {
namespace detail {
struct ModalState;
}

class WindowImpl : public QObject {
  public:
    using Centring = detail::Centring;

    WindowImpl(detail::WindowKind kind, QWidget* widget, bool ownsWidget);
    ~WindowImpl() override;

    // Gives the object its window: registers the handle and attaches this side to it.
    static HWND Attach(CWnd& wnd, std::unique_ptr<WindowImpl> impl, HWND owner, int controlId = 0,
                       UINT templateId = 0);
    // The destruction sequence: owned windows first, any modal loop ended, WM_DESTROY,
    // handle gone, PostNcDestroy. Destroying the main window ends the program's loop.
    static BOOL Destroy(CWnd& wnd);
    // A control of this window: a CWnd owned by this window, over the given widget.
    CWnd* AddControl(QWidget* widget, int controlId, DWORD style,
                     detail::WindowKind kind = detail::WindowKind::Control);
    static std::vector<std::unique_ptr<CWnd>>& Controls(WindowImpl& impl) {
        return impl.m_controls;
    }

    // Raw 8-bit text as set; the widget shows its display form.
    void SetText(const std::string& text);
    // PBM_SETPOS, PBM_SETRANGE32, PBM_GETPOS on a progress bar: the previous or current
    // position (SETRANGE32: the previous range, low word low, high word high); 0 on others.
    LRESULT ProgressMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool IsVisible() const;
    bool IsEnabled() const;
    QWidget* TopWidget() const;  // the widget of the top-level window this one belongs to
    // Places the window's frame (position of the frame, size of the frame).
    void SetFrameRect(const QRect& frame);
    QRect FrameRect() const;
    // The frame asked for placed again, measured with the margins known now.
    void ApplyAskedFrame();
    // CenterWindow: the frame centred as told, kept on the screen; a control in its parent.
    void Centre(const Centring& centring);
    // Puts the frame's top left corner there, the frame measured with those margins (a
    // control's: in its parent).
    void MoveFrameTo(const QPoint& topLeft, const QMargins& margins);

    CWnd* m_pWnd = nullptr;  // null once the window is destroyed
    HWND m_hWnd = nullptr;
    detail::WindowKind m_kind;
    QPointer<QWidget> m_pWidget;
    bool m_bOwnsWidget;
    DWORD m_dwStyle = 0;
    HWND m_hOwner = nullptr;
    int m_nControlId = 0;
    UINT m_nTemplateId = 0;
    std::string m_strText;
    bool m_bDestroying = false;
    bool m_bInPaint = false;
    detail::ModalState* m_pModal = nullptr;
    bool m_bModalDialog = false;        // a dialog run by DoModal
    std::optional<INT_PTR> m_earlyEnd;  // EndDialog before its modal loop started
    // Where the top-level window is, moved on by the window manager's watch
    // (window_manager.cpp) from what the X server announces.
    detail::WindowPlace m_place;
    bool m_bMinimizedByProgram = false;  // ShowWindow may minimise what the user may not
    std::optional<QColor> m_background;  // the window class's background, erased before painting
    // Replaces the widget's own text setting (the file dialog's OK button).
    std::function<void(const std::string&)> m_textSetter;

  private:
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

namespace detail {

// The widget of a frame window or a dialog: forwards painting, closing and the dialog keys.
class HostWidget : public QWidget {
  public:
    explicit HostWidget(WindowImpl* impl);
    detail::WindowKind Kind() const { return m_pImpl->m_kind; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void DialogKey(QKeyEvent* event);
    bool PressMnemonic(QChar letter);
    void SendCommand(int id);
    WindowImpl* m_pImpl;  // owns this widget, so it outlives it
};

// Qt window flags for a top-level window of the given styles.
Qt::WindowFlags TopLevelFlags(DWORD style, bool dialog);
// Makes the owner's window the transient parent (the window manager keeps it on top).
void SetTransientOwner(QWidget* widget, HWND owner);
QString ToDisplay(const std::string& text);
// The window manager's frame around a top-level widget as Qt knows it, no side below 0: a frame
// looked at after the manager reparented the window but before it sized the frame gives sides
// below 0, and the frame rectangle would shrink to a point at its corner.
QMargins KnownFrameMargins(const QWidget& window);
// Whether the manager has framed the window and sized the frame (no side below 0).
bool FrameSized(const QWidget& window);
// The top-level widget's rectangle with that frame.
QRect FrameRectOf(const QWidget& window);
// The primary screen's working area, where frames are placed and centred (640 x 480 without a
// screen).
QRect WorkArea();

}  // namespace detail
}  // namespace win
