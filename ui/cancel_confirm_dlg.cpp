#include "ui/cancel_confirm_dlg.h"

#include "core/resource_ids.h"
#include "ui/dialog_texts.h"

CCancelConfirmDlg::CCancelConfirmDlg(win::CWnd* pParent)
    : win::CDialog(IDD_CANCEL_CONFIRM, pParent) {}

win::BOOL CCancelConfirmDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, kCancelConfirmTexts);
}
