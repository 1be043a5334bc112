#pragma once
// Dialog 108: names each file while it is copied. Opening it starts the worker; the worker's
// completion notice comes back to it and ends the installation.
#include <optional>

#include "platform/gui/dialog.h"
#include "ui/progress_observer.h"

class CProgressDlg : public win::CDialog {
  public:
    CProgressDlg();

    // Sets the start signal, then creates the dialog (OnInitDialog runs inside).
    win::BOOL Start();

  protected:
    win::BOOL OnInitDialog() override;
    void OnCancel() override;
    win::LRESULT OnInstallDone(win::WPARAM wParam, win::LPARAM lParam);

  private:
    // The worker's parameter: made for the window before the worker starts, kept until the end
    // of the program, since the worker may outlive the window.
    std::optional<ProgressDlgObserver> m_observer;
    bool m_bWorkerStarted = true;
};

extern CProgressDlg g_dlgProgress;
