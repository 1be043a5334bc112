#include "ui/welcome_dlg.h"

#include "ui/text_binding.h"

CWelcomeDlg g_dlgWelcome;

CWelcomeDlg::CWelcomeDlg() : win::CDialog(101) {}

win::BOOL CWelcomeDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, {{kCaption, 4}, {1000, 5}, {win::IDOK, 0}});
}

void CWelcomeDlg::OnCancel() {}
