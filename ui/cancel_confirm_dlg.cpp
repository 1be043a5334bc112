#include "ui/cancel_confirm_dlg.h"

#include "ui/text_binding.h"

CCancelConfirmDlg::CCancelConfirmDlg(win::CWnd* pParent) : win::CDialog(102, pParent) {}

win::BOOL CCancelConfirmDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, {{kCaption, 8}, {1000, 9}, {win::IDOK, 0}, {win::IDCANCEL, 1}});
}
