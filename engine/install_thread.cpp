#include "engine/install_thread.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/state.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_tree.h"
#include "engine/destination_path.h"
#include "engine/manifest_check.h"
#include "engine/path_queries.h"
#include "platform/gui/app.h"
#include "platform/gui/window.h"
#include "platform/kernel/files.h"

namespace {

// Written by the worker before its notice, read by the completion after it.
std::atomic<bool> s_bAbandoned{false};

std::string MissingSourceText(const std::string& source, bool configLoaded) {
    if (configLoaded) {
        return "The book's files are supposed to be in a directory named '" + source +
               "'. Setup can't find this directory so it's exiting.";
    }
    return "Setup can't find the directory where the files should be stored so it's exiting.";
}

std::string UnreachableSourceText(const std::string& source) {
    return "Setup can't open the directory '" + source +
           "' where the book's files should be, so it's exiting.";
}

// Without SETUP.INI (or with an empty line 1) nothing proposes a destination; an empty one
// would put the book's files into the root of the current drive.
constexpr const char* kNoDestinationText =
    "No destination folder was chosen for the book's files, so Setup is exiting.";

std::string UnreachableDestinationText(const std::string& destination) {
    return "Setup can't create the destination folder '" + destination +
           "' or can't write to it, so it's exiting.";
}

// Owned by the progress dialog, named as the owner that the framework would pick, so that the
// box is never shown once that dialog is gone (the backdrop is being closed, and nobody would
// answer) and goes with it when it is destroyed meanwhile.
void Abandon(win::HWND progressDlg, const std::string& text) {
    win::MessageBox(progressDlg, text.c_str(), "", win::MB_OK | win::MB_ICONEXCLAMATION);
    RecordInstallationAbandoned();
}

// The worker's steps once it may begin, on what it has read of the shared state.
CopyOutcome Install(const CopyOptions& options, bool configLoaded, CopyObserver& observer) {
    const win::HWND window = observer.Window();
    // Opened once, here: the copy writes through this folder, whatever its path names later.
    const std::unique_ptr<win::TargetFolder> destination = OpenDestinationPath(options.strDest);
    if (!PathExists(options.strSource.c_str())) {
        Abandon(window, MissingSourceText(options.strSource, configLoaded));
    } else if (options.strDest.empty()) {
        Abandon(window, kNoDestinationText);
    } else if (!destination || !win::IsWritableFolder(options.strDest.c_str())) {
        // Else every file would be asked about as if it were there, and then fail.
        Abandon(window, UnreachableDestinationText(options.strDest));
    } else if (!FitsInAPath(options.strSource) ||
               !win::SetCurrentDirectory(options.strSource.c_str())) {
        // Never copy the start directory in place of the source folder.
        Abandon(window, UnreachableSourceText(options.strSource));
    } else {
        // The completion's sync then finds the files mostly written already.
        const win::BackgroundWriteBack writeBack(options.strDest.c_str());
        CopyOptions held = options;
        held.pDestination = destination.get();
        return CopyWithProgress(held, observer);
    }
    return CopyOutcome{};
}

}  // namespace

void RecordInstallationAbandoned() {
    s_bAbandoned = true;
}

win::BOOL InstallationAbandoned() {
    return s_bAbandoned ? win::TRUE : win::FALSE;
}

win::UINT InstallThreadProc(void* param) {
    CopyObserver& observer = *static_cast<CopyObserver*>(param);

    win::WaitForSingleObject(g_evStart, win::INFINITE);
    // The shared state is read here and written back here, once: the steps below read none.
    // Beside SETUP.INI, in the start directory: read before the copy goes into the source folder.
    const std::optional<ManifestParse> manifest = ReadDeliveryManifest();
    // The folder that holds SETUP.INI, held before the copy goes into the source folder.
    const auto delivery = std::make_shared<const win::SourceRoot>(".");
    const CopyOptions options{
        .strSource = g_bConfigLoaded ? Setting(0) : std::string("Code"),
        .strDest = g_strDest,
        .bCompressed = g_bCompressed != win::FALSE,
        .bYesToAll = g_bYesToAll != win::FALSE,
        .evCancel = g_evCancel,
        .bCancelled = g_bCancelled,
        .pManifest = manifest ? &*manifest : nullptr,
        .pDelivery = delivery,
    };
    const CopyOutcome outcome = Install(options, g_bConfigLoaded != win::FALSE, observer);
    if (outcome.bFailed) {
        g_bCopyFailed = win::TRUE;
    }
    if (outcome.bYesToAll) {
        g_bYesToAll = win::TRUE;
    }

    win::PostMessage(observer.Window(), WM_INSTALL_DONE, 0, 0);
    return 0;
}
