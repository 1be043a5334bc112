#include "engine/completion.h"

#include "core/state.h"
#include "engine/install_log.h"
#include "engine/install_thread.h"
#include "engine/shortcut.h"
#include "platform/gui/app.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/shelllink.h"

namespace {

// "Finished" and "cancelled" speak of files that are on disk, not in a cache.
bool SyncDestination(InstallLog* log) {
    if (win::SyncFileSystem(g_strDest.c_str()) != win::FALSE) {
        return true;
    }
    const win::DWORD error = win::GetLastError();
    if (log != nullptr) {
        log->SyncFailed(error);
    } else {
        ReportSyncFailure(g_strDest, error);
    }
    return false;
}

}  // namespace

InstallOutcome DecideOutcome(bool abandoned, bool cancelled, bool copyFailed, bool synced) {
    if (abandoned) {
        return InstallOutcome::Abandoned;
    }
    if (cancelled) {
        return InstallOutcome::Cancelled;
    }
    return copyFailed || !synced ? InstallOutcome::Failed : InstallOutcome::Finished;
}

void CompleteInstallation(const ShowOutcome& show, bool workerRan, InstallLog* log) {
    const bool abandoned = !workerRan || InstallationAbandoned() != win::FALSE;
    const bool cancelled = g_bCancelled != win::FALSE;
    bool synced = true;
    if (log != nullptr) {
        log->Flush();  // the copy's last lines, before the final sync's wait
    }
    if (!abandoned) {
        if (!cancelled) {
            // No shortcut to a folder without the files, nor after a cancel.
            CreateDestinationShortcut();
        }
        synced = SyncDestination(log);
    }
    const InstallOutcome outcome =
        DecideOutcome(abandoned, cancelled, g_bCopyFailed != win::FALSE, synced);
    if (log != nullptr) {
        log->End(outcome);
    }
    show(outcome);
    win::CoUninitialize();
    win::DestroyWindow(g_hMainWnd);
}
