#pragma once
// The end of an installation, run on the interface thread when the worker's notice arrives:
// the shortcut, the final dialog or message, COM shut down, the backdrop destroyed.
#include "platform/gui/window.h"

// Provided by the interface layer: the two final dialogs, shown modally.
void ShowCancelledDialog();
void ShowFinishedDialog();

// Called by the progress dialog's handler of the notice, after it has destroyed its window.
void CompleteInstallation();
