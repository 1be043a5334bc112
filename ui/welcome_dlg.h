#pragma once
// Dialog 101: the welcome message. Only OK leads on; Escape does nothing.
#include "platform/gui/dialog.h"

class CWelcomeDlg : public win::CDialog {
  public:
    CWelcomeDlg();

  protected:
    win::BOOL OnInitDialog() override;
    void OnCancel() override;
};

extern CWelcomeDlg g_dlgWelcome;
