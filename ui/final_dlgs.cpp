#include "ui/final_dlgs.h"

#include "core/resource_ids.h"
#include "engine/completion.h"
#include "ui/text_binding.h"

CFinishedDlg::CFinishedDlg() : win::CDialog(IDD_FINISHED) {}

win::BOOL CFinishedDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, {{kCaption, 13}, {IDC_TEXT, 14}, {win::IDOK, 0}});
}

CCancelledDlg::CCancelledDlg() : win::CDialog(IDD_CANCELLED) {}

win::BOOL CCancelledDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, {{kCaption, 24}, {IDC_TEXT, 25}, {win::IDOK, 0}});
}

void ShowCancelledDialog() {
    CCancelledDlg dlg;
    dlg.DoModal();
}

void ShowFinishedDialog() {
    CFinishedDlg dlg;
    dlg.DoModal();
}
