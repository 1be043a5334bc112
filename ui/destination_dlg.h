#pragma once
// Dialog 105, modeless: where the book's files go. Change runs the folder picker, OK checks the
// free space and starts the installation, Cancel asks and may end the program.
#include "platform/gui/dialog.h"

class CDestinationDlg : public win::CDialog {
  public:
    CDestinationDlg();

  protected:
    win::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnChange();
};

extern CDestinationDlg g_dlgDestination;
