#include "ui/welcome_dlg.h"

#include "core/resource_ids.h"
#include "ui/text_binding.h"

CWelcomeDlg g_dlgWelcome;

CWelcomeDlg::CWelcomeDlg() : win::CDialog(IDD_WELCOME) {}

win::BOOL CWelcomeDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, {{kCaption, 4}, {IDC_TEXT, 5}, {win::IDOK, 0}});
}

void CWelcomeDlg::OnCancel() {}
