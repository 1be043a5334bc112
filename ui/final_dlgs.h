#pragma once
// The two dialogs that end an installation: 104 when it finished, 111 when it was cancelled.
#include "platform/gui/dialog.h"

class CFinishedDlg : public win::CDialog {
  public:
    CFinishedDlg();

  protected:
    win::BOOL OnInitDialog() override;
};

class CCancelledDlg : public win::CDialog {
  public:
    CCancelledDlg();

  protected:
    win::BOOL OnInitDialog() override;
};

// Each shown modally, with no parent: the completion's two final dialogs.
void ShowCancelledDialog();
void ShowFinishedDialog();
