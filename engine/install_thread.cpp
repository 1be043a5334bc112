#include "engine/install_thread.h"

#include <atomic>
#include <string>

#include "core/config.h"
#include "core/resource_ids.h"
#include "core/state.h"
#include "core/tree_rules.h"
#include "engine/copy_progress.h"
#include "engine/copy_tree.h"
#include "engine/destination_path.h"
#include "engine/path_queries.h"
#include "platform/gui/app.h"
#include "platform/gui/window.h"
#include "platform/kernel/files.h"

namespace {

// Written by the worker before its notice, read by the completion after it.
std::atomic<bool> s_bAbandoned{false};

std::string MissingSourceText(const std::string& strSource) {
    if (g_bConfigLoaded) {
        return "The book's files are supposed to be in a directory named '" + strSource +
               "'. Setup can't find this directory so it's exiting.";
    }
    return "Setup can't find the directory where the files should be stored so it's exiting.";
}

std::string UnreachableSourceText(const std::string& strSource) {
    return "Setup can't open the directory '" + strSource +
           "' where the book's files should be, so it's exiting.";
}

// Without SETUP.INI (or with an empty line 1) nothing proposes a destination; an empty one
// would put the book's files into the root of the current drive.
constexpr const char* kNoDestinationText =
    "No destination folder was chosen for the book's files, so Setup is exiting.";

std::string UnreachableDestinationText(const std::string& strDest) {
    return "Setup can't create the destination folder '" + strDest +
           "' or can't write to it, so it's exiting.";
}

// Owned by the progress dialog, named as the owner that the framework would pick, so that the
// box is never shown once that dialog is gone (the backdrop is being closed, and nobody would
// answer) and goes with it when it is destroyed meanwhile.
void Abandon(win::HWND hProgressDlg, const std::string& strText) {
    win::MessageBox(hProgressDlg, strText.c_str(), "", win::MB_OK | win::MB_ICONEXCLAMATION);
    RecordInstallationAbandoned();
}

}  // namespace

void RecordInstallationAbandoned() {
    s_bAbandoned = true;
}

win::BOOL InstallationAbandoned() {
    return s_bAbandoned ? win::TRUE : win::FALSE;
}

win::UINT InstallThreadProc(void* pParam) {
    const auto hProgressDlg = static_cast<win::HWND>(pParam);

    win::WaitForSingleObject(g_evStart, win::INFINITE);
    CreateDestinationPath(g_strDest);

    const std::string strSource = g_bConfigLoaded ? Setting(0) : std::string("Code");
    if (!PathExists(strSource.c_str())) {
        Abandon(hProgressDlg, MissingSourceText(strSource));
    } else if (g_strDest.empty()) {
        Abandon(hProgressDlg, kNoDestinationText);
    } else if (!win::IsWritableFolder(g_strDest.c_str())) {
        // Else every file would be asked about as if it were there, and then fail.
        Abandon(hProgressDlg, UnreachableDestinationText(g_strDest));
    } else if (!FitsInAPath(strSource) || !win::SetCurrentDirectory(strSource.c_str())) {
        // Never copy the start directory in place of the source folder.
        Abandon(hProgressDlg, UnreachableSourceText(strSource));
    } else {
        // The completion's sync then finds the files mostly written already.
        const win::BackgroundWriteBack writeBack(g_strDest.c_str());
        // Measured first, so that the bar moves by bytes; a cancel stops the measure too.
        const std::int64_t nTotal = MeasureTree(g_strDest);
        CopyProgress progress(win::GetDlgItem(hProgressDlg, IDC_PROGRESS_BAR), nTotal);
        if (CopyTree(g_strDest, &progress) == CopyEnd::Finished) {
            progress.Finish();
        }
    }

    win::PostMessage(hProgressDlg, WM_INSTALL_DONE, 0, 0);
    return 0;
}
