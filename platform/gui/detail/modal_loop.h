#pragma once
// Modal loops: each modal window runs its own loop on the interface thread, which serves
// everything else meanwhile (posted messages, calls from other threads, nested modals).
#include <QEventLoop>

#include "platform/gui/window.h"

namespace win {
class WindowImpl;
}

namespace win::detail {

struct ModalState {
    QEventLoop loop;
    INT_PTR result = -1;  // stays -1 when the window is destroyed without a result
    bool ended = false;
};

// Runs until EndModalLoop or the window's destruction; returns the result.
INT_PTR RunModalLoop(WindowImpl& impl);
void EndModalLoop(WindowImpl& impl, INT_PTR result);

// The owner the framework gives a modal window or message box: the main window's last active
// pop-up; null when there is no main window.
HWND DefaultModalOwner();

// Disables the owner while a modal window runs; enables and activates it again afterwards.
class OwnerDisabled {
  public:
    explicit OwnerDisabled(HWND owner);
    ~OwnerDisabled();
    void Restore();  // before the modal window goes, so the owner is the one activated
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

  private:
    HWND m_hOwner;
    bool m_bDisabled = false;
};

// The program's loop: runs until the main window is destroyed.
void RunProgramLoop();
void EndProgramLoop();
bool ProgramLoopEnded();
void ResetProgramLoop();

}  // namespace win::detail
