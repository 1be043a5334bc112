#include "ui/final_dlgs.h"

#include "engine/completion.h"
#include "ui/text_binding.h"

CFinishedDlg::CFinishedDlg() : win::CDialog(104) {}

win::BOOL CFinishedDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, {{kCaption, 13}, {1000, 14}, {win::IDOK, 0}});
}

CCancelledDlg::CCancelledDlg() : win::CDialog(111) {}

win::BOOL CCancelledDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, {{kCaption, 24}, {1000, 25}, {win::IDOK, 0}});
}

void ShowCancelledDialog() {
    CCancelledDlg dlg;
    dlg.DoModal();
}

void ShowFinishedDialog() {
    CFinishedDlg dlg;
    dlg.DoModal();
}
