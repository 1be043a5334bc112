#pragma once
// The end of an installation, run on the interface thread when the worker's notice arrives:
// the shortcut, the final dialog or message, COM shut down, the backdrop destroyed.
#include <functional>

// The two final dialogs, shown modally; the interface layer gives them.
struct FinalDialogs {
    std::function<void()> showCancelled;
    std::function<void()> showFinished;
};

// Called by the progress dialog's handler of the notice, after it has destroyed its window.
void CompleteInstallation(const FinalDialogs& dialogs);
