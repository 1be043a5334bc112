#pragma once
// The end of an installation, run on the interface thread when the worker's notice arrives:
// the shortcut, the final sync, the outcome handed to the interface, COM shut down, the backdrop
// destroyed.
#include <functional>

class InstallLog;

// How an installation ended, as the reader is told it.
enum class InstallOutcome {
    Finished,   // every file copied and on disk: dialog 104
    Failed,     // a file not copied, or the final sync refused: the message of line 26
    Cancelled,  // the reader confirmed a cancel: dialog 111
    Abandoned,  // stopped before the copy, its message shown already: nothing more
};

// The interface shows the final dialog or message of an outcome, modally.
using ShowOutcome = std::function<void(InstallOutcome)>;

// The outcome of the flags read after the worker's notice and of the final sync's result, in
// their order of precedence.
InstallOutcome DecideOutcome(bool abandoned, bool cancelled, bool copyFailed, bool synced);

// Called by the progress dialog's handler of the notice, after it has destroyed its window.
// workerRan is false where no worker could be started (its message shown already); log, when
// the copy was reached, is told the outcome before it is shown.
void CompleteInstallation(const ShowOutcome& show, bool workerRan = true,
                          InstallLog* log = nullptr);
