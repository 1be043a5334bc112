/*
 * Runs and ends the nested event loops behind modal windows and the program itself. RunModalLoop
 * links a state on its own stack to the window, and EndModalLoop fills that state and stops the
 * loop; an end that comes first is kept in the window and returned without a wait. OwnerDisabled
 * keeps the owner out of use meanwhile. The program loop has a flag instead, which stays set until
 * ResetProgramLoop clears it.
 */
#include "platform/gui/detail/modal_loop.h"

#include <QTimer>

#include "platform/gui/app.h"
#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_registry.h"

namespace win::detail {
namespace {

QEventLoop* g_programLoop = nullptr;
bool g_programEnded = false;

}  // namespace

INT_PTR RunModalLoop(WindowImpl& impl) {
    if (impl.m_earlyEnd) {
        return *impl.m_earlyEnd;
    }
    ModalState state;
    impl.m_pModal = &state;
    state.loop.exec(QEventLoop::DialogExec);
    // After a normal end the window may be gone, so impl is touched only when no end was recorded;
    // the result comes from the local state.
    if (!state.ended) {
        // Only a quitting Qt application returns here without an end; the window still exists.
        impl.m_pModal = nullptr;
    }
    return state.result;
}

void EndModalLoop(WindowImpl& impl, INT_PTR result) {
    ModalState* state = impl.m_pModal;
    if (state == nullptr) {
        impl.m_earlyEnd = result;
        return;
    }
    // Unlinked first, so a second end cannot overwrite the result stored here.
    impl.m_pModal = nullptr;
    state->result = result;
    state->ended = true;
    state->loop.exit();
}

HWND DefaultModalOwner() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr || app->m_pMainWnd->GetSafeHwnd() == nullptr) {
        return nullptr;
    }
    return LastActivePopup(app->m_pMainWnd->GetSafeHwnd());
}

OwnerDisabled::OwnerDisabled(HWND owner) : m_hOwner(owner) {
    WindowImpl* impl = WindowImplOf(owner);
    // An owner already disabled is left alone, so a nested OwnerDisabled does not enable it before
    // the outer one is done.
    if (impl != nullptr && impl->m_pWidget && impl->m_pWidget->isEnabled()) {
        impl->m_pWidget->setEnabled(false);
        m_bDisabled = true;
    }
}

OwnerDisabled::~OwnerDisabled() {
    Restore();
}

void OwnerDisabled::Restore() {
    if (!m_bDisabled) {
        return;
    }
    m_bDisabled = false;
    WindowImpl* impl = WindowImplOf(m_hOwner);
    if (impl != nullptr && impl->m_pWidget) {
        impl->m_pWidget->setEnabled(true);
        if (impl->m_pWidget->isVisible()) {
            impl->m_pWidget->activateWindow();
            MarkActive(m_hOwner);
        }
    }
}

void RunProgramLoop() {
    if (g_programEnded) {
        return;
    }
    QEventLoop loop;
    g_programLoop = &loop;
    loop.exec();
    g_programLoop = nullptr;
}

void EndProgramLoop() {
    g_programEnded = true;
    if (g_programLoop != nullptr) {
        g_programLoop->exit();
    }
}

bool ProgramLoopEnded() {
    return g_programEnded;
}

void ResetProgramLoop() {
    g_programEnded = false;
}

}  // namespace win::detail
