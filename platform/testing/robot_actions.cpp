// The robot's hands: buttons, keys, the close box and the file dialog.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include "platform/testing/robot_internal.h"

namespace win::testing {
namespace internal {

// Searches from the end of the list, so the last listed one wins when several file dialogs are
// visible. handle is optional and stays untouched when none is found. Touches widgets, so it
// belongs on the interface thread.
QFileDialog* OpenFileDialog(HWND* handle) {
    const std::vector<HWND> windows = win::detail::TopLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto record = win::detail::FindWindowRecord(*it);
        if (record && record->kind == win::detail::WindowKind::FileDialog &&
            record->impl->IsVisible()) {
            if (handle != nullptr) {
                *handle = *it;
            }
            return qobject_cast<QFileDialog*>(record->impl->m_pWidget.data());
        }
    }
    return nullptr;
}

namespace {

// Fail throws, so the reference returned is never made from a null pointer. Like Window, it is for
// use inside one look.
QFileDialog& TheFileDialog(const std::string& what) {
    QFileDialog* dialog = OpenFileDialog();
    if (dialog == nullptr) {
        Fail(what + ": no file dialog is open; on screen: " + DescribeScreen());
    }
    return *dialog;
}

// The object name is the one Qt's own file dialog gives its button box; a native dialog has no
// such child. Gives null when the box or the button is missing, so callers have to check.
QPushButton* FileDialogButton(QFileDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons != nullptr ? buttons->button(which) : nullptr;
}

// The QPointer turns null when its widget is destroyed, so a click whose button has gone before
// its turn comes is dropped without a failure.
void ClickLater(QPointer<QWidget> button) {
    Act([button] {
        if (button) {
            QTest::mouseClick(button.data(), Qt::LeftButton);
        }
    });
}

}  // namespace
}  // namespace internal

using namespace internal;

// A look first checks that a person could click the button, then the click is queued. Press
// returns before the click has run, so a scenario has to wait for its effect.
void Robot::Press(HWND dialog, int controlId) {
    const std::string what = "Press " + std::to_string(controlId);
    QPointer<QWidget> button = LookFor<QPointer<QWidget>>(what, [&] {
        WindowImpl& control = Control(dialog, controlId, what);
        if (qobject_cast<QPushButton*>(control.m_pWidget.data()) == nullptr) {
            Fail(what + ": control " + std::to_string(controlId) + " of " + Describe(dialog) +
                 " is not a button");
        }
        if (!control.IsVisible() || !control.IsEnabled()) {
            Fail(what + ": the button \"" + control.m_strText + "\" of " + Describe(dialog) +
                 " is hidden or disabled");
        }
        return QPointer<QWidget>(control.m_pWidget.data());
    });
    ClickLater(button);
}

void Robot::Key(HWND window, const std::string& key) {
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(key));
    if (sequence.isEmpty()) {
        Fail("Key: \"" + key + "\" names no key");
    }
    // Only the first combination counts: "Alt+O" gives the key O with the Alt modifier, while
    // "Ctrl+K, Ctrl+S" would send Ctrl+K alone.
    const QKeyCombination combination = sequence[0];
    QPointer<QWidget> top = LookFor<QPointer<QWidget>>("Key " + key, [&] {
        WindowImpl& impl = Window(window, "Key " + key);
        if (!impl.IsEnabled()) {
            Fail("Key " + key + ": " + Describe(window) + " is disabled");
        }
        return QPointer<QWidget>(impl.TopWidget());
    });
    Act([top, combination] {
        if (!top) {
            return;
        }
        // The target is chosen when the action runs, not during the look, so a Tab queued earlier
        // has already moved the focus. Without a focus widget the window itself gets the key.
        QWidget* target = top->focusWidget() != nullptr ? top->focusWidget() : top.data();
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    });
}

void Robot::Close(HWND window) {
    QPointer<QWidget> top = LookFor<QPointer<QWidget>>("Close", [&] {
        WindowImpl& impl = Window(window, "Close");
        if (!impl.IsEnabled()) {
            Fail("Close: " + Describe(window) + " is disabled");
        }
        return QPointer<QWidget>(impl.TopWidget());
    });
    Act([top] {
        if (top) {
            // Sends a close event, which the window may refuse, so it can still be open
            // afterwards; WaitForDialogGone tells when a dialog has really gone.
            top->close();
        }
    });
}

void Robot::Activate(HWND window) {
    QPointer<QWidget> top = LookFor<QPointer<QWidget>>(
        "Activate", [&] { return QPointer<QWidget>(Window(window, "Activate").TopWidget()); });
    Act([top] {
        if (top) {
            // This is a request to the window system and may take effect later, so check it by
            // waiting on ActiveWindow.
            top->activateWindow();
        }
    });
}

void Robot::Minimize(HWND window) {
    QPointer<QWidget> top = LookFor<QPointer<QWidget>>(
        "Minimize", [&] { return QPointer<QWidget>(Window(window, "Minimize").TopWidget()); });
    Act([top] {
        if (top) {
            // Adds the flag to the present state, so a maximised window is still maximised once it
            // is restored.
            top->setWindowState(top->windowState() | Qt::WindowMinimized);
        }
    });
}

// Null also when another application has the keyboard, or when the active Qt window is not the top
// widget of a listed window.
HWND Robot::ActiveWindow() const {
    return LookFor<HWND>("ActiveWindow", [] {
        const QWidget* active = QApplication::activeWindow();
        for (HWND window : win::detail::TopLevelWindows()) {
            WindowImpl* impl = win::detail::WindowImplOf(window);
            if (active != nullptr && impl != nullptr && impl->TopWidget() == active) {
                return window;
            }
        }
        return HWND{};
    });
}

void Robot::PickFolder(const std::string& hostFolder) {
    const std::string what = "PickFolder " + hostFolder;
    // Needs no look, as only the file system is asked; a wrong path fails under its own message
    // before the dialog is touched.
    if (!QFileInfo(QString::fromStdString(hostFolder)).isDir()) {
        Fail(what + ": no such folder");
    }
    // Shows the folder, as a person going there would, and presses OK.
    QPointer<QWidget> ok = LookFor<QPointer<QWidget>>(what, [&] {
        QFileDialog& dialog = TheFileDialog(what);
        // Done within the look, while the click is queued after it, so the folder is set before
        // the button is pressed.
        dialog.setDirectory(QString::fromStdString(hostFolder));
        return QPointer<QWidget>(FileDialogButton(dialog, QDialogButtonBox::Open));
    });
    if (!ok) {
        Fail(what + ": the file dialog has no OK button");
    }
    ClickLater(ok);
}

std::string Robot::FileDialogFocus() const {
    return LookFor<std::string>("FileDialogFocus", [&] {
        QFileDialog& dialog = TheFileDialog("FileDialogFocus");
        QWidget* focus = dialog.focusWidget();
        // focusWidget() is remembered even in a window that is not active; hasFocus() also demands
        // the real keyboard focus. Without it the result is empty, which differs from HasFocus for
        // controls.
        if (focus == nullptr || !focus->hasFocus()) {
            return std::string();
        }
        if (focus == FileDialogButton(dialog, QDialogButtonBox::Open)) {
            return std::string("OK");
        }
        if (focus == FileDialogButton(dialog, QDialogButtonBox::Cancel)) {
            return std::string("Cancel");
        }
        if (focus->objectName() == QLatin1String("listView") ||
            focus->objectName() == QLatin1String("treeView")) {
            return std::string("FolderList");
        }
        return focus->objectName().toStdString();
    });
}

std::string Robot::FileDialogCurrentEntry() const {
    return LookFor<std::string>("FileDialogCurrentEntry", [&] {
        QFileDialog& dialog = TheFileDialog("FileDialogCurrentEntry");
        // Qt's dialog holds both a list and a detailed tree and shows one at a time, so only the
        // visible one counts.
        for (const char* name : {"listView", "treeView"}) {
            auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
            if (view != nullptr && view->isVisible() && view->currentIndex().isValid()) {
                // In the tree the current cell may lie in the size or date column; column 0 holds
                // the name.
                return view->currentIndex().siblingAtColumn(0).data().toString().toStdString();
            }
        }
        return std::string();
    });
}

void Robot::WaitForFileDialog(int timeoutMs) {
    WaitUntil([] { return OpenFileDialog() != nullptr; }, "a file dialog is open", timeoutMs);
}

std::vector<std::string> Robot::FileDialogEntries() const {
    return LookFor<std::vector<std::string>>("FileDialogEntries", [&] {
        QFileDialog& dialog = TheFileDialog("FileDialogEntries");
        // QFileSystemModel reads folders on a thread of its own, so just after a change of folder
        // the list may be empty or partial. Wait for an expected name before comparing the whole
        // list.
        auto* model = dialog.findChild<QFileSystemModel*>();
        std::vector<std::string> names;
        if (model == nullptr) {
            return names;
        }
        const QModelIndex folder = model->index(model->rootPath());
        for (int row = 0; row < model->rowCount(folder); ++row) {
            names.push_back(model->index(row, 0, folder).data().toString().toStdString());
        }
        return names;
    });
}

void Robot::CancelFileDialog() {
    QPointer<QWidget> cancel = LookFor<QPointer<QWidget>>("CancelFileDialog", [&] {
        return QPointer<QWidget>(
            FileDialogButton(TheFileDialog("CancelFileDialog"), QDialogButtonBox::Cancel));
    });
    if (!cancel) {
        Fail("CancelFileDialog: the file dialog has no Cancel button");
    }
    ClickLater(cancel);
}

bool Robot::FileDialogControlVisible(int controlId) const {
    return LookFor<bool>("FileDialogControlVisible", [&] {
        HWND handle = nullptr;
        // Called for its check alone: it fails when no dialog is open, so the next call surely
        // sets handle. Both run in one look, so the dialog cannot close in between.
        TheFileDialog("FileDialogControlVisible");
        OpenFileDialog(&handle);
        return Control(handle, controlId, "FileDialogControlVisible").IsVisible();
    });
}

std::string Robot::FileDialogTitle() const {
    return LookFor<std::string>("FileDialogTitle", [&] {
        return TheFileDialog("FileDialogTitle").windowTitle().toStdString();
    });
}

std::string Robot::FileDialogOkText() const {
    return LookFor<std::string>("FileDialogOkText", [&] {
        QPushButton* ok =
            FileDialogButton(TheFileDialog("FileDialogOkText"), QDialogButtonBox::Open);
        // A missing button gives an empty text here and no failure. An "&" that marks the shortcut
        // letter stays in the text.
        return ok != nullptr ? ok->text().toStdString() : std::string();
    });
}

}  // namespace win::testing
