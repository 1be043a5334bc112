#include "ui/folder_picker_dlg.h"

#include <string>

#include "core/config.h"
#include "core/resource_ids.h"
#include "core/state.h"
#include "platform/kernel/files.h"

namespace {

// A single pattern that no file has, so that only folders are listed.
constexpr char kFolderFilter[] = "No Files\0hqojodjJust show directories.qwz\0\0";
constexpr char kTitleFallback[] = "Choose the folder for the book's files";
// The platform's name label, name box, type label and type list; the type label twice.
constexpr int kHiddenControls[] = {win::stc3, win::edt1, win::stc2, win::cmb1, win::stc2};

}  // namespace

CFolderPickerDlg::CFolderPickerDlg(win::BOOL openFileDialog, const char* defExt,
                                   const char* fileName, win::DWORD flags, const char* filter,
                                   win::CWnd* parentWnd)
    : win::CFileDialog(openFileDialog, defExt, fileName, flags, filter, parentWnd) {
    if (g_bConfigLoaded) {
        // Points into the table, which outlives every dialog.
        const std::string* title = FindLine(g_texts, 23);
        m_ofn.lpstrTitle = title != nullptr ? title->c_str() : kTitleFallback;
    }
    m_ofn.lpstrFilter = kFolderFilter;
    m_ofn.Flags |= win::OFN_NOCHANGEDIR | win::OFN_NOVALIDATE;
    // Named without OFN_ENABLETEMPLATE, so the platform's standard dialog is shown.
    m_ofn.lpTemplateName = IDD_FOLDER_PICKER;
}

win::BOOL CFolderPickerDlg::OnInitDialog() {
    const win::BOOL r = win::CFileDialog::OnInitDialog();
    if (r && g_bConfigLoaded) {
        win::CWnd* fileDialog = GetParent();
        if (fileDialog != nullptr) {
            for (int id : kHiddenControls) {
                if (win::CWnd* control = fileDialog->GetDlgItem(id)) {
                    control->ShowWindow(win::SW_HIDE);
                }
            }
            const std::string* okText = FindLine(g_texts, 0);
            win::CWnd* okButton = fileDialog->GetDlgItem(win::IDOK);
            if (okText != nullptr && okButton != nullptr) {
                okButton->SetWindowText(*okText);
            }
        }
    }
    CenterWindow(nullptr);
    return r;
}

win::BOOL CFolderPickerDlg::OnFileNameOK() {
    char folder[win::MAX_PATH];
    const win::DWORD length = win::GetCurrentDirectory(win::MAX_PATH, folder);
    if (length == 0 || length >= win::MAX_PATH) {
        return win::TRUE;  // a folder whose path cannot be held is refused; the picker stays open
    }
    g_strDest = folder;
    return win::FALSE;
}
