#pragma once
// The application object: start-up reads and checks the configuration, puts up the backdrop
// and the first two dialogs; shutdown frees the tables. The exit status is always 1.
#include "platform/gui/app.h"

class CSetupApp : public win::CWinApp {
  public:
    CSetupApp() = default;

    win::BOOL InitInstance() override;
    int ExitInstance() override;
};
