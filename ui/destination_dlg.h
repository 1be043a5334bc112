#pragma once
// Dialog 105, modeless: where the book's files go. Change runs the folder picker, OK checks the
// free space and starts the installation, Cancel asks and may end the program.
#include <string>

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

// SETUP.INI line 5 read as atol reads it on a 32-bit platform, taken as unsigned 32 bits.
win::DWORD ReadRequiredSize(const std::string& strSize);
// A bare drive root such as "D:\".
bool IsDriveRoot(const std::string& strFolder);
