/*
 * Runs each closing dialog from a local object: DoModal creates the window, OnInitDialog fills in
 * its texts, and the call returns only once the dialog has been closed.
 */
#include "ui/final_dlgs.h"

#include "core/resource_ids.h"
#include "ui/dialog_texts.h"

CFinishedDlg::CFinishedDlg() : win::CDialog(IDD_FINISHED) {}

win::BOOL CFinishedDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, kFinishedTexts);
}

CCancelledDlg::CCancelledDlg() : win::CDialog(IDD_CANCELLED) {}

win::BOOL CCancelledDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, kCancelledTexts);
}

void ShowCancelledDialog() {
    CCancelledDlg dlg;
    dlg.DoModal();
}

void ShowFinishedDialog() {
    CFinishedDlg dlg;
    dlg.DoModal();
}
