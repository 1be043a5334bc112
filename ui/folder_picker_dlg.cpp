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

CFolderPickerDlg::CFolderPickerDlg(win::BOOL bOpenFileDialog, const char* lpszDefExt,
                                   const char* lpszFileName, win::DWORD dwFlags,
                                   const char* lpszFilter, win::CWnd* pParentWnd)
    : win::CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {
    if (g_bConfigLoaded) {
        // Points into the table, which outlives every dialog.
        const std::string* pTitle = FindLine(g_texts, 23);
        m_ofn.lpstrTitle = pTitle != nullptr ? pTitle->c_str() : kTitleFallback;
    }
    m_ofn.lpstrFilter = kFolderFilter;
    m_ofn.Flags |= win::OFN_NOCHANGEDIR | win::OFN_NOVALIDATE;
    // Named without OFN_ENABLETEMPLATE, so the platform's standard dialog is shown.
    m_ofn.lpTemplateName = IDD_FOLDER_PICKER;
}

win::BOOL CFolderPickerDlg::OnInitDialog() {
    const win::BOOL r = win::CFileDialog::OnInitDialog();
    if (r && g_bConfigLoaded) {
        win::CWnd* pFileDialog = GetParent();
        if (pFileDialog != nullptr) {
            for (int nId : kHiddenControls) {
                if (win::CWnd* pControl = pFileDialog->GetDlgItem(nId)) {
                    pControl->ShowWindow(win::SW_HIDE);
                }
            }
            const std::string* pOkText = FindLine(g_texts, 0);
            win::CWnd* pOk = pFileDialog->GetDlgItem(win::IDOK);
            if (pOkText != nullptr && pOk != nullptr) {
                pOk->SetWindowText(*pOkText);
            }
        }
    }
    CenterWindow(nullptr);
    return r;
}

win::BOOL CFolderPickerDlg::OnFileNameOK() {
    char szFolder[win::MAX_PATH];
    const win::DWORD nLength = win::GetCurrentDirectory(win::MAX_PATH, szFolder);
    if (nLength == 0 || nLength >= win::MAX_PATH) {
        return win::TRUE;  // a folder whose path cannot be held is refused; the picker stays open
    }
    g_strDest = szFolder;
    return win::FALSE;
}
