// The dialog keys, as the platform's dialog manager handles them: Enter presses the focused
// button or else the default one (IDOK when there is none), Escape sends IDCANCEL, and a
// mnemonic letter presses its button or moves to the control after its label.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/gui/detail/window_impl.h"
#include "platform/gui/dialog.h"

namespace win::detail {
namespace {

// The letter after a single "&", or none.
QChar MnemonicOf(const std::string& text) {
    // "&&" is a literal ampersand and is skipped whole: "A&&B&C" gives "c". A "&" at the very end
    // counts for nothing.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') {
                return QChar::fromLatin1(text[i + 1]).toLower();
            }
            ++i;
        }
    }
    // The null character matches no key, as DialogKey passes on only letters and digits.
    return {};
}

bool Usable(const WindowImpl* control) {
    return control != nullptr && control->m_pWidget && control->m_pWidget->isVisible() &&
           control->m_pWidget->isEnabled();
}

}  // namespace

// Sent whether or not a control has the id, so Escape works in a dialog without a Cancel button.
void HostWidget::SendCommand(int id) {
    const HWND control = FindControl(m_pImpl->m_hWnd, id);
    m_pImpl->m_pWnd->WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                                reinterpret_cast<LPARAM>(control));
}

void HostWidget::DialogKey(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the number pad carries the keypad modifier, which would otherwise fail the
    // comparison below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            focused->click();
            return;
        }
        for (auto& control : WindowImpl::Controls(*m_pImpl)) {
            WindowImpl* impl = control->Impl();
            // The style bits mean a default button only on a push button; other control kinds use
            // the same low bits for their own styles.
            if (impl != nullptr && qobject_cast<QPushButton*>(impl->m_pWidget.data()) != nullptr &&
                (impl->m_dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                // A disabled or hidden default button still uses up the key: IDOK is not sent in
                // its place.
                if (Usable(impl)) {
                    static_cast<QPushButton*>(impl->m_pWidget.data())->click();
                }
                return;
            }
        }
        SendCommand(IDOK);
        return;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        SendCommand(IDCANCEL);
        return;
    }
    const QString text = event->text();
    const bool letter = text.size() == 1 && text.at(0).isLetterOrNumber();
    // Letters work with or without Alt, except while a line edit has the focus. PressMnemonic
    // stands last because it acts as well as tests.
    if (letter &&
        (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier ||
         modifiers == Qt::ShiftModifier) &&
        qobject_cast<QLineEdit*>(focusWidget()) == nullptr && PressMnemonic(text.at(0).toLower())) {
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HostWidget::PressMnemonic(QChar letter) {
    auto& controls = WindowImpl::Controls(*m_pImpl);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        WindowImpl* impl = controls[i]->Impl();
        // With duplicate mnemonics the first usable control in the list wins; a label without a
        // buddy lets the search go on.
        if (impl == nullptr || MnemonicOf(impl->m_strText) != letter || !Usable(impl)) {
            continue;
        }
        if (auto* button = qobject_cast<QPushButton*>(impl->m_pWidget.data())) {
            button->setFocus(Qt::ShortcutFocusReason);
            // The click runs the command at once and may destroy the dialog, so no control is
            // touched after it.
            button->click();
            return true;
        }
        if (auto* label = qobject_cast<QLabel*>(impl->m_pWidget.data()); label && label->buddy()) {
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace win::detail
