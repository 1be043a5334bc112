#include "ui/progress_dlg.h"

#include "core/resource_ids.h"
#include "core/state.h"
#include "engine/completion.h"
#include "engine/install_thread.h"
#include "platform/gui/app.h"
#include "platform/kernel/threads.h"
#include "ui/cancel_confirm_dlg.h"
#include "ui/dialog_texts.h"
#include "ui/final_dlgs.h"

CProgressDlg g_dlgProgress;

CProgressDlg::CProgressDlg() : win::CDialog(IDD_PROGRESS) {
    MapMessage(WM_INSTALL_DONE, [this](win::WPARAM wParam, win::LPARAM lParam) {
        return OnInstallDone(wParam, lParam);
    });
}

win::BOOL CProgressDlg::Start() {
    win::SetEvent(g_evStart);
    return Create(IDD_PROGRESS);
}

win::BOOL CProgressDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    ApplyTextBindings(*this, kProgressTexts);
    const win::HWND window = GetSafeHwnd();
    g_hProgressDlg = window;
    g_bCancelled = win::FALSE;
    g_bCopyFailed = win::FALSE;
    CopyObserver* observer = &m_observer.emplace(window);
    if (win::AfxBeginThread(InstallThreadProc, observer, win::THREAD_PRIORITY_NORMAL, 0, 0,
                            nullptr) == nullptr) {
        // No worker would ever post the notice that ends the run.
        win::AfxMessageBox("Setup can't start copying the book's files so it's exiting.",
                           win::MB_OK | win::MB_ICONSTOP, 0);
        m_bWorkerStarted = false;
        win::PostMessage(window, WM_INSTALL_DONE, 0, 0);
    }
    return win::TRUE;
}

void CProgressDlg::OnCancel() {
    CCancelConfirmDlg confirm;
    if (confirm.DoModal() == win::IDOK) {
        // The event first: the copy polls it, and the flag stops any level entered later.
        win::SetEvent(g_evCancel);
        g_bCancelled = win::TRUE;
    }
}

win::LRESULT CProgressDlg::OnInstallDone(win::WPARAM /*wParam*/, win::LPARAM /*lParam*/) {
    DestroyWindow();
    CompleteInstallation(ShowFinalMessage, m_bWorkerStarted,
                         m_observer ? &m_observer->Log() : nullptr);
    return 0;
}
