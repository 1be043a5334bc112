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
#include "engine/install_log.h"
#include "engine/manifest_check.h"
#include "engine/path_queries.h"
#include "platform/gui/app.h"
#include "platform/gui/window.h"
#include "platform/kernel/files.h"

namespace {

// Written by the worker before its notice, read by the completion after it.
std::atomic<bool> s_bAbandoned{false};

// The seven settings the description gives SETUP.INI.
constexpr std::size_t kSettingsLogged = 7;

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

// The interface shows the message; the completion then ends the run without anything more.
void Abandon(CopyObserver& observer, const std::string& text) {
    observer.ShowStopMessage(text);
    s_bAbandoned = true;
}

std::string CurrentDirectory() {
    char buffer[win::MAX_PATH] = {};
    const win::DWORD length = win::GetCurrentDirectory(sizeof buffer, buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

// What the log's heading says, read while the delivery is still the current directory.
DeliveryFacts FactsOf(const CopyOptions& options, bool configLoaded) {
    DeliveryFacts facts;
    facts.strDelivery = CurrentDirectory();
    facts.bConfigLoaded = configLoaded;
    if (configLoaded) {
        for (std::size_t i = 0; i < kSettingsLogged; ++i) {
            facts.settings.push_back(Setting(i));
        }
        facts.strBook = TextLineOr(2, "");
    }
    facts.strSource = options.strSource;
    facts.bCompressed = options.bCompressed;
    facts.strSeal = DescribeSeal(options.pManifest);
    facts.strDest = options.strDest;
    return facts;
}

// The worker's steps once it may begin, on what it has read of the shared state.
CopyOutcome Install(const CopyOptions& options, const DeliveryFacts& facts,
                    CopyObserver& observer) {
    const bool configLoaded = facts.bConfigLoaded;
    // Opened once, here: the copy writes through this folder, whatever its path names later.
    const std::unique_ptr<win::TargetFolder> destination = OpenDestinationPath(options.strDest);
    if (!PathExists(options.strSource.c_str())) {
        Abandon(observer, MissingSourceText(options.strSource, configLoaded));
    } else if (options.strDest.empty()) {
        Abandon(observer, kNoDestinationText);
    } else if (!destination || !win::IsWritableFolder(options.strDest.c_str())) {
        // Else every file would be asked about as if it were there, and then fail.
        Abandon(observer, UnreachableDestinationText(options.strDest));
    } else if (!FitsInAPath(options.strSource) ||
               !win::SetCurrentDirectory(options.strSource.c_str())) {
        // Never copy the start directory in place of the source folder.
        Abandon(observer, UnreachableSourceText(options.strSource));
    } else {
        observer.CopyBegins(facts);
        // The completion's sync then finds the files mostly written already.
        const win::BackgroundWriteBack writeBack(options.strDest.c_str());
        CopyOptions held = options;
        held.pDestination = destination.get();
        return CopyWithProgress(held, observer);
    }
    return CopyOutcome{};
}

}  // namespace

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
    const CopyOutcome outcome =
        Install(options, FactsOf(options, g_bConfigLoaded != win::FALSE), observer);
    if (outcome.bFailed) {
        g_bCopyFailed = win::TRUE;
    }
    if (outcome.bYesToAll) {
        g_bYesToAll = win::TRUE;
    }

    win::PostMessage(observer.Window(), WM_INSTALL_DONE, 0, 0);
    return 0;
}
