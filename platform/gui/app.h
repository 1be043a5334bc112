#pragma once
// The application object: owns the Qt application, calls InitInstance, runs the loop until the
// main window is destroyed, calls ExitInstance, whose value is the exit status.
#include <string>

#include "platform/gui/window.h"

namespace win {

struct Resources;

class CWinApp {
  public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // The program file's name without its extension, unless a name was given.
    std::string m_strAppName;
};

CWinApp* AfxGetApp();
// The main routine: makes the Qt application, registers the resources, runs the one CWinApp.
int AfxWinMain(int argc, char** argv, const Resources& resources);

// A message box with the application's title; a type that names no icon gets the
// exclamation icon. Owned by the main window's last active pop-up (none before the main
// window exists). From another thread it is carried to the interface thread.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);

// Serves the interface thread's events until the condition holds (checked between events).
void PumpMessagesUntil(const std::function<bool()>& done);

}  // namespace win
