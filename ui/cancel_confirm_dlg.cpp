#include "ui/cancel_confirm_dlg.h"

#include "core/resource_ids.h"
#include "ui/text_binding.h"

CCancelConfirmDlg::CCancelConfirmDlg(win::CWnd* pParent)
    : win::CDialog(IDD_CANCEL_CONFIRM, pParent) {}

win::BOOL CCancelConfirmDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this,
                             {{kCaption, 8}, {IDC_TEXT, 9}, {win::IDOK, 0}, {win::IDCANCEL, 1}});
}
