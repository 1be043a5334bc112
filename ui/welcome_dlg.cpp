/*
 * Fills the welcome dialog's texts as it opens and swallows Cancel, which the base class would
 * answer by closing it.
 */
#include "ui/welcome_dlg.h"

#include "core/resource_ids.h"
#include "ui/dialog_texts.h"

CWelcomeDlg g_dlgWelcome;

CWelcomeDlg::CWelcomeDlg() : win::CDialog(IDD_WELCOME) {}

win::BOOL CWelcomeDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, kWelcomeTexts);
}

void CWelcomeDlg::OnCancel() {}
