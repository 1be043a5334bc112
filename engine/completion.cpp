#include "engine/completion.h"

#include "core/config.h"
#include "core/state.h"
#include "engine/install_thread.h"
#include "engine/shortcut.h"
#include "platform/gui/app.h"
#include "platform/kernel/files.h"
#include "platform/kernel/shelllink.h"

namespace {

constexpr const char* kCopyFailedFallback =
    "Some of the book's files could not be copied. The installation is not complete.";

// "Finished" and "cancelled" speak of files that are on disk, not in a cache.
void SyncDestination() {
    win::SyncFileSystem(g_strDest.c_str());
}

}  // namespace

void CompleteInstallation(const FinalDialogs& dialogs) {
    if (InstallationAbandoned()) {
        // Its message has been shown already: no shortcut to a folder without the files.
    } else if (g_bCancelled) {
        SyncDestination();
        dialogs.showCancelled();
    } else {
        CreateDestinationShortcut();
        SyncDestination();
        if (g_bCopyFailed) {
            win::AfxMessageBox(TextLineOr(26, kCopyFailedFallback),
                               win::MB_OK | win::MB_ICONEXCLAMATION, 0);
        } else {
            dialogs.showFinished();
        }
    }
    win::CoUninitialize();
    win::DestroyWindow(g_hMainWnd);
}
