/*
 * Fills the dialog's texts from kCancelConfirmTexts, after the base class has done its own
 * initialisation.
 */
#include "ui/cancel_confirm_dlg.h"

#include "core/resource_ids.h"
#include "ui/dialog_texts.h"

CCancelConfirmDlg::CCancelConfirmDlg(win::CWnd* parent)
    : win::CDialog(IDD_CANCEL_CONFIRM, parent) {}

win::BOOL CCancelConfirmDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, kCancelConfirmTexts);
}
