#pragma once
// The two dialogs that end an installation: 104 when it finished, 111 when it was cancelled.
#include "engine/completion.h"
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

// What the reader is shown at the end of an outcome: dialog 104, dialog 111, the message box of
// line 26, or nothing for a run whose message was shown already.
void ShowFinalMessage(InstallOutcome outcome);
