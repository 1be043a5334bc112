#pragma once
// The copy's policy, given to it whole, and what it comes to: the copy reads no shared state.
#include <atomic>
#include <memory>
#include <string>

#include "core/manifest.h"
#include "platform/kernel/events.h"
#include "platform/kernel/source_tree.h"
#include "platform/kernel/target_folder.h"
#include "platform/kernel/types.h"

struct CopyOptions {
    std::string strSource;     // the source folder, relative to the current directory
    std::string strDest;       // the destination folder
    bool bCompressed = false;  // expand every file in SZDD form
    bool bYesToAll = false;    // chosen before: no existing file is asked about
    // A cancel: the event is polled after every entry (and consumed by the poll that sees it),
    // the flag, set just after it, read on entering every folder level and between the pieces
    // of every file's copy, which it stops, leaving the target as it was.
    win::CEvent& evCancel;
    const std::atomic<win::BOOL>& bCancelled;
    // SETUP.SUM beside SETUP.INI, read or found damaged; null when there is none.
    const ManifestParse* pManifest = nullptr;
    // The delivery (the folder that holds SETUP.INI), held open since the start: nothing outside
    // it is read. Null: the current directory, the source folder itself.
    std::shared_ptr<const win::SourceRoot> pDelivery = nullptr;
    // The destination, opened once by the caller; null: the copy opens strDest itself.
    win::TargetFolder* pDestination = nullptr;
};

struct CopyOutcome {
    bool bFailed = false;    // some entry could not be copied
    bool bStopped = false;   // a cancel ended the copy
    bool bYesToAll = false;  // Yes To All was chosen, during the copy or before it
};
