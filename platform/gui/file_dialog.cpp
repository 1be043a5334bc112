#include "platform/gui/file_dialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <optional>

#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/modal_loop.h"
#include "platform/gui/detail/window_impl.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace win {
namespace {

// Qt's file dialog that asks the framework before it accepts a file name.
class PickerDialog : public QFileDialog {
  public:
    std::function<bool(const QString&)> fileNameOk;  // true accepts

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) {
            return;
        }
        // A folder is opened, not accepted, as the platform's dialog does.
        if (!QFileInfo(files.first()).isDir() && fileNameOk && !fileNameOk(files.first())) {
            return;
        }
        QFileDialog::accept();
    }
};

// "Text Files\0*.txt;*.doc\0\0" to Qt's "Text Files (*.txt *.doc)". A blank inside a pattern
// matches itself only there, so it becomes "?", not a separator.
QStringList NameFilters(const char* filter) {
    QStringList filters;
    while (filter != nullptr && *filter != '\0') {
        const char* description = filter;
        const char* pattern = description + std::strlen(description) + 1;
        QString patterns = QString::fromStdString(DisplayText(pattern));
        patterns.replace(QLatin1Char(' '), QLatin1Char('?'))
            .replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QString::fromStdString(DisplayText(description)) + QStringLiteral(" (") +
                       patterns + QStringLiteral(")");
        filter = pattern + std::strlen(pattern) + 1;
    }
    if (filters.isEmpty()) {
        filters << QFileDialog::tr("All Files (*)");
    }
    return filters;
}

void CopyName(char* buffer, std::size_t size, const std::string& name) {
    const std::size_t count = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
}

// The controls that the original ids name, in the Qt dialog.
struct OriginalControl {
    int id;
    const char* objectName;
};
constexpr OriginalControl kControls[] = {
    {stc3, "fileNameLabel"}, {edt1, "fileNameEdit"}, {stc2, "fileTypeLabel"},
    {cmb1, "fileTypeCombo"}, {stc4, "lookInLabel"},  {cmb2, "lookInCombo"},
};

void AddControls(WindowImpl& platform, QFileDialog* dialog) {
    for (const OriginalControl& control : kControls) {
        if (auto* widget = dialog->findChild<QWidget*>(QLatin1String(control.objectName))) {
            platform.AddControl(widget, control.id, WS_CHILD | WS_VISIBLE);
        }
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (buttons == nullptr) {
        return;
    }
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Open)) {
        CWnd* object = platform.AddControl(ok, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        object->Impl()->m_strText = ok->text().toStdString();
        // The dialog sets its button's text itself; the label it keeps to is the way in.
        object->Impl()->m_textSetter = [dialog](const std::string& text) {
            dialog->setLabelText(QFileDialog::Accept, detail::ToDisplay(text));
        };
    }
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
        platform.AddControl(cancel, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    }
}

// The keyboard starts in the folder list (the list or the detail view, whichever is shown),
// where the arrows move from folder to folder.
void FocusFolderList(QFileDialog& picker) {
    // After the dialog's own showing, which gives the focus to its name box or a button.
    QTimer::singleShot(0, &picker, [&picker] {
        for (const char* name : {"listView", "treeView"}) {
            auto* view = picker.findChild<QAbstractItemView*>(QLatin1String(name));
            if (view != nullptr && view->isVisible()) {
                view->setFocus(Qt::OtherFocusReason);
            }
        }
    });
}

}  // namespace

class FileDialogRunner {
  public:
    static INT_PTR Run(CFileDialog& dialog);

  private:
    static HWND Owner(const CFileDialog& dialog);
    static PickerDialog* CreatePicker(const CFileDialog& dialog);
    static HWND AttachWindows(CFileDialog& dialog, CWnd& platform, PickerDialog* picker,
                              HWND owner);
    static QMetaObject::Connection FollowCurrentDirectory(PickerDialog* picker);
    static void ShowInitialFolder(const CFileDialog& dialog, PickerDialog* picker);
    static void ConnectAnswers(CFileDialog& dialog, PickerDialog* picker, HWND platformHandle);
    static std::optional<INT_PTR> RunModal(CFileDialog& dialog, CWnd& platform,
                                           PickerDialog* picker, HWND owner,
                                           const QMetaObject::Connection& follow);
};

INT_PTR FileDialogRunner::Run(CFileDialog& dialog) {
    char savedDirectory[MAX_PATH] = {};
    GetCurrentDirectory(MAX_PATH, savedDirectory);
    const HWND owner = Owner(dialog);
    PickerDialog* picker = CreatePicker(dialog);
    CWnd platform;
    const HWND platformHandle = AttachWindows(dialog, platform, picker, owner);
    const QMetaObject::Connection follow = FollowCurrentDirectory(picker);
    ShowInitialFolder(dialog, picker);
    ConnectAnswers(dialog, picker, platformHandle);
    const std::optional<INT_PTR> result = RunModal(dialog, platform, picker, owner, follow);
    if (!result) {
        return IDCANCEL;
    }
    if ((dialog.m_ofn.Flags & OFN_NOCHANGEDIR) != 0) {
        SetCurrentDirectory(savedDirectory);
    }
    return *result == IDOK ? IDOK : IDCANCEL;
}

// The record's owner, else the dialog's parent, else the owner of any modal dialog.
HWND FileDialogRunner::Owner(const CFileDialog& dialog) {
    const HWND parent =
        dialog.m_pParentWnd != nullptr ? dialog.m_pParentWnd->GetSafeHwnd() : nullptr;
    return dialog.m_ofn.hwndOwner != nullptr ? dialog.m_ofn.hwndOwner
           : parent != nullptr               ? parent
                                             : detail::DefaultModalOwner();
}

// Qt's own dialog (never the desktop's), set up from the record: mode, title, filters, suffix.
PickerDialog* FileDialogRunner::CreatePicker(const CFileDialog& dialog) {
    const OPENFILENAME& ofn = dialog.m_ofn;
    auto* picker = new PickerDialog;
    picker->setOption(QFileDialog::DontUseNativeDialog);
    picker->setOption(QFileDialog::HideNameFilterDetails);
    picker->setFileMode(QFileDialog::AnyFile);
    picker->setAcceptMode(dialog.m_bOpenFileDialog ? QFileDialog::AcceptOpen
                                                   : QFileDialog::AcceptSave);
    picker->setWindowTitle(ofn.lpstrTitle != nullptr ? detail::ToDisplay(ofn.lpstrTitle)
                                                     : QFileDialog::tr("Open"));
    picker->setNameFilters(NameFilters(ofn.lpstrFilter));
    if (ofn.lpstrDefExt != nullptr) {
        picker->setDefaultSuffix(QString::fromStdString(ofn.lpstrDefExt));
    }
    return picker;
}

// The picker becomes a window of the framework with its controls under their original ids;
// the application's dialog is a hidden child of it. Returns the picker's handle.
HWND FileDialogRunner::AttachWindows(CFileDialog& dialog, CWnd& platform, PickerDialog* picker,
                                     HWND owner) {
    const HWND platformHandle = WindowImpl::Attach(
        platform, std::make_unique<WindowImpl>(detail::WindowKind::FileDialog, picker, true),
        owner);
    AddControls(*platform.Impl(), picker);
    auto* childWidget = new QWidget(picker);
    childWidget->hide();
    WindowImpl::Attach(dialog,
                       std::make_unique<WindowImpl>(detail::WindowKind::Child, childWidget, false),
                       platformHandle);
    return platformHandle;
}

// The process's current directory follows the folder shown.
QMetaObject::Connection FileDialogRunner::FollowCurrentDirectory(PickerDialog* picker) {
    auto* model = picker->findChild<QFileSystemModel*>();
    if (model == nullptr) {
        return {};
    }
    return QObject::connect(model, &QFileSystemModel::rootPathChanged, [](const QString& folder) {
        SetCurrentDirectory(WindowsPath(folder.toStdString()).c_str());
    });
}

// The record's initial folder (else the current directory) and the file name given.
void FileDialogRunner::ShowInitialFolder(const CFileDialog& dialog, PickerDialog* picker) {
    std::optional<std::string> initialFolder;
    if (dialog.m_ofn.lpstrInitialDir != nullptr) {
        initialFolder = HostPath(dialog.m_ofn.lpstrInitialDir);
    }
    picker->setDirectory(initialFolder ? QString::fromStdString(*initialFolder)
                                       : QDir::currentPath());
    if (dialog.m_szFileName[0] != '\0') {
        picker->selectFile(QString::fromStdString(DisplayText(dialog.m_szFileName)));
    }
}

// OK asks OnFileNameOK with the name in the dialog's buffer; closing the picker ends the loop.
void FileDialogRunner::ConnectAnswers(CFileDialog& dialog, PickerDialog* picker,
                                      HWND platformHandle) {
    picker->fileNameOk = [&dialog](const QString& file) {
        CopyName(dialog.m_szFileName, MAX_PATH, WindowsPath(file.toStdString()));
        return dialog.OnFileNameOK() == FALSE;
    };
    QObject::connect(picker, &QDialog::finished, [platformHandle](int result) {
        if (WindowImpl* impl = detail::WindowImplOf(platformHandle)) {
            detail::EndModalLoop(*impl, result == QDialog::Accepted ? IDOK : IDCANCEL);
        }
    });
}

// Runs OnInitDialog, shows the picker over its disabled owner and waits for its end; then
// unhooks it and destroys it. None when OnInitDialog destroyed the picker.
std::optional<INT_PTR> FileDialogRunner::RunModal(CFileDialog& dialog, CWnd& platform,
                                                  PickerDialog* picker, HWND owner,
                                                  const QMetaObject::Connection& follow) {
    detail::SetTransientOwner(picker, owner);
    detail::OwnerDisabled ownerDisabled(owner);
    dialog.OnInitDialog();
    if (platform.GetSafeHwnd() == nullptr) {
        return std::nullopt;
    }
    platform.CenterWindow(nullptr);
    picker->show();
    picker->activateWindow();
    FocusFolderList(*picker);
    detail::MarkActive(platform.GetSafeHwnd());
    const INT_PTR result = detail::RunModalLoop(*platform.Impl());
    ownerDisabled.Restore();
    QObject::disconnect(follow);
    picker->fileNameOk = nullptr;
    if (platform.GetSafeHwnd() != nullptr) {
        platform.DestroyWindow();
    }
    return result;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : CDialog(0, parent), m_bOpenFileDialog(openFileDialog) {
    m_ofn.Flags = flags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    if (defaultExtension != nullptr) {
        m_strDefExt = defaultExtension;
        m_ofn.lpstrDefExt = m_strDefExt.c_str();
    }
    if (fileName != nullptr) {
        CopyName(m_szFileName, MAX_PATH, fileName);
    }
    if (filter != nullptr) {
        m_strFilter = filter;
        for (char& c : m_strFilter) {
            if (c == '|') {
                c = '\0';
            }
        }
        m_strFilter.push_back('\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
    if (!detail::OnInterfaceThread()) {
        return detail::CallFor<INT_PTR>(IDCANCEL, [this] { return DoModal(); });
    }
    if (m_hWnd != nullptr) {
        return IDCANCEL;
    }
    return FileDialogRunner::Run(*this);
}

std::string CFileDialog::GetPathName() const {
    return m_szFileName;
}

BOOL CFileDialog::OnInitDialog() {
    return CDialog::OnInitDialog();
}

BOOL CFileDialog::OnFileNameOK() {
    return FALSE;
}

}  // namespace win
