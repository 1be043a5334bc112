#pragma once
// Dialog 102: "do you really want to stop?", asked by the destination and the progress
// dialogs. IDOK means stop; any other result means go on.
#include "platform/gui/dialog.h"

class CCancelConfirmDlg : public win::CDialog {
  public:
    explicit CCancelConfirmDlg(win::CWnd* parent = nullptr);

  protected:
    win::BOOL OnInitDialog() override;
};
