/*
 * Shows message boxes as QMessageBox widgets wrapped in the program's own window objects, and maps
 * type flags and results between the two. The public calls pass through CallFor to ShowMessageBox,
 * which disables the owner, shows the box and waits in the modal loop until the finished signal
 * ends it. An observer, if set, is told of a box after it is shown and before the wait starts.
 * PressMessageBoxButton clicks a button from code and so takes the same path as a user's click.
 */
#include "platform/gui/detail/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <mutex>

#include "platform/gui/app.h"
#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/modal_loop.h"
#include "platform/gui/detail/window_impl.h"

namespace win::detail {
namespace {

// Guards g_observer while it is replaced and while it is called, so the observer must not call
// SetMessageBoxObserver itself: one thread cannot lock a std::mutex twice.
std::mutex g_observerMutex;
MessageBoxObserver g_observer;

constexpr UINT MB_TYPEMASK = 0x0F;
constexpr UINT MB_YESNOCANCEL = 0x03;

// The low four bits pick the buttons: MB_YESNO with MB_ICONQUESTION is 0x24, masked to 0x04, which
// gives Yes and No. A type not listed gets a lone OK button.
QMessageBox::StandardButtons ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOfType(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int ResultOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDOK;
    }
}

// The reverse of ResultOf for its four results; another value falls to OK, so
// PressMessageBoxButton then looks for an OK button.
QMessageBox::StandardButton ButtonOfResult(int result) {
    switch (result) {
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

// The type read back from what the box shows.
UINT ShownType(const QMessageBox& box) {
    // Read from the widget and not from the type passed in, so the observer hears what is on show:
    // an unlisted button type comes back as MB_OK.
    UINT type = MB_OK;
    const QMessageBox::StandardButtons buttons = box.standardButtons();
    if (buttons == (QMessageBox::Ok | QMessageBox::Cancel)) {
        type = MB_OKCANCEL;
    } else if (buttons == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        type = MB_YESNOCANCEL;
    } else if (buttons == (QMessageBox::Yes | QMessageBox::No)) {
        type = MB_YESNO;
    }
    switch (box.icon()) {
        case QMessageBox::Critical:
            return type | MB_ICONSTOP;
        case QMessageBox::Question:
            return type | MB_ICONQUESTION;
        case QMessageBox::Warning:
            return type | MB_ICONEXCLAMATION;
        case QMessageBox::Information:
            return type | MB_ICONINFORMATION;
        default:
            return type;
    }
}

std::string AppTitle() {
    return AfxGetApp() != nullptr ? AfxGetApp()->m_strAppName : std::string();
}

}  // namespace

void SetMessageBoxObserver(MessageBoxObserver observer) {
    std::lock_guard lock(g_observerMutex);
    g_observer = std::move(observer);
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    if (owner != nullptr && !IsWindow(owner)) {
        return 0;
    }
    auto* box = new QMessageBox;
    const std::string title = caption.empty() ? AppTitle() : caption;
    box->setWindowTitle(ToDisplay(title));
    // Plain text, so that angle brackets in a message are shown as they are and not taken for
    // markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(ToDisplay(text));
    box->setIcon(IconOfType(type));
    box->setStandardButtons(ButtonsOf(type));

    CWnd boxWindow;
    auto impl = std::make_unique<WindowImpl>(WindowKind::MessageBox, box, true);
    impl->m_strText = title;
    const HWND handle = WindowImpl::Attach(boxWindow, std::move(impl), owner);
    // Every way the box ends (a button, Escape, its close box) finishes it.
    QObject::connect(box, &QMessageBox::finished, [handle, box] {
        QAbstractButton* button = box->clickedButton();
        // The handle is looked up anew, as the window may be gone when the signal comes. Without a
        // clicked button the result is IDCANCEL.
        if (WindowImpl* shown = WindowImplOf(handle)) {
            EndModalLoop(*shown,
                         button != nullptr ? ResultOf(box->standardButton(button)) : IDCANCEL);
        }
    });
    // Modal by the disabled owner and the modal loop, as every dialog is: Qt's own modality
    // would keep the owner's activations from the program, so none could be handed on.
    box->setWindowModality(Qt::NonModal);
    SetTransientOwner(box, owner);
    OwnerDisabled ownerDisabled(owner);
    box->show();
    boxWindow.CenterWindow();  // laid out now: Qt's own placement went by its size before
    box->activateWindow();
    MarkActive(handle);
    {
        // An observer may press a button right here, before the loop runs: EndModalLoop then
        // stores the result as an early end, and RunModalLoop returns it without waiting.
        std::lock_guard lock(g_observerMutex);
        if (g_observer) {
            g_observer({handle, owner, box->windowTitle().toStdString(), text,
                        box->text().toStdString(), ShownType(*box)});
        }
    }
    const INT_PTR result = RunModalLoop(*boxWindow.Impl());
    // Restored before the box is destroyed, so the owner is enabled again and can be activated
    // while the box still exists.
    ownerDisabled.Restore();
    if (boxWindow.GetSafeHwnd() != nullptr) {
        boxWindow.DestroyWindow();
    }
    // A negative result is reported as 0, the same answer as for an owner that is gone.
    return result < 0 ? 0 : static_cast<int>(result);
}

// Returns false when the handle is no message box or the box lacks that button.
bool PressMessageBoxButton(HWND box, int button) {
    WindowImpl* impl = WindowImplOf(box);
    auto* messageBox =
        impl != nullptr ? qobject_cast<QMessageBox*>(impl->m_pWidget.data()) : nullptr;
    QAbstractButton* target =
        messageBox != nullptr ? messageBox->button(ButtonOfResult(button)) : nullptr;
    if (target == nullptr) {
        return false;
    }
    target->click();
    return true;
}

}  // namespace win::detail

namespace win {

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (owner != nullptr && !IsWindow(owner)) {
        return 0;  // at once: the interface thread need not be asked about a gone window
    }
    const std::string body = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "";
    return detail::CallFor<int>(0,
                                [&] { return detail::ShowMessageBox(owner, body, title, type); });
}

int AfxMessageBox(const std::string& text, UINT type, UINT) {
    constexpr UINT MB_TYPEMASK = 0x0F;
    if ((type & MB_ICONMASK) == 0) {
        // As the framework does: a box that names no icon gets one for its buttons.
        switch (type & MB_TYPEMASK) {
            case MB_OK:
            case MB_OKCANCEL:
                type |= MB_ICONEXCLAMATION;
                break;
            case 0x03:
            case MB_YESNO:
                type |= MB_ICONQUESTION;
                break;
            default:
                break;
        }
    }
    return detail::CallFor<int>(0, [&] {
        const std::string title = AfxGetApp() != nullptr ? AfxGetApp()->m_strAppName : "";
        // The owner is chosen on the interface thread as the box is about to open, so it reflects
        // the popup active then and not when the call was made.
        return detail::ShowMessageBox(detail::DefaultModalOwner(), text, title, type);
    });
}

}  // namespace win
