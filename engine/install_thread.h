#pragma once
// The worker thread: prepares the destination, finds the source folder, runs the tree copy and
// posts WM_INSTALL_DONE to the observer's window as its last act.
#include "platform/kernel/types.h"

// param: the CopyObserver of the progress dialog, which names its window.
win::UINT InstallThreadProc(void* param);

// The worker stopped before copying, once its message was shown (the source folder missing or
// not entered, the destination unusable): the completion then makes no shortcut and shows
// nothing.
win::BOOL InstallationAbandoned();
