/*
 * Runs template dialogs modally or modeless on the interface thread; calls from another thread are
 * carried there first. Both ways look up the template, refuse a dialog that already has a window,
 * and let DialogRunner::CreateIndirect build it. A button click comes back as WM_COMMAND through
 * OnCommand to OnOK or OnCancel, and these call EndDialog, which ends the modal loop or hides a
 * modeless dialog.
 */
#include "platform/gui/dialog.h"

#include "platform/gui/app.h"
#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/dialog_builder.h"
#include "platform/gui/detail/modal_loop.h"
#include "platform/gui/detail/window_impl.h"

namespace win {

using detail::CallFor;
using detail::OnInterfaceThread;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
    if (!OnInterfaceThread()) {
        return CallFor<INT_PTR>(-1, [this] { return DoModal(); });
    }
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_nTemplateId);
    if (dialogTemplate == nullptr || m_hWnd != nullptr) {
        return -1;
    }
    const HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    const HWND owner = parent != nullptr ? parent : detail::DefaultModalOwner();
    // Disabled before the dialog is built, so the owner takes no input while OnInitDialog runs
    // either.
    detail::OwnerDisabled ownerDisabled(owner);
    if (!DialogRunner::CreateIndirect(*this, *dialogTemplate, owner, true)) {
        return -1;
    }
    // With m_earlyEnd set the dialog never appears, but the loop is still called, since its return
    // value is the result.
    if (!m_pImpl->m_earlyEnd) {
        ShowWindow(SW_SHOW);
    }
    const INT_PTR result = detail::RunModalLoop(*m_pImpl);
    // The owner must be enabled before the dialog goes, or the activation would pass to some other
    // window.
    ownerDisabled.Restore();
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (!OnInterfaceThread()) {
        return CallFor<BOOL>(FALSE, [&] { return Create(templateId, parent); });
    }
    const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
    if (dialogTemplate == nullptr || m_hWnd != nullptr) {
        return FALSE;
    }
    m_nTemplateId = templateId;
    CWnd* ownerWindow = parent != nullptr ? parent : m_pParentWnd;
    // Unlike DoModal, this falls back to the main window itself, and the owner stays enabled.
    if (ownerWindow == nullptr && AfxGetApp() != nullptr) {
        ownerWindow = AfxGetApp()->m_pMainWnd;
    }
    const HWND owner = ownerWindow != nullptr ? ownerWindow->GetSafeHwnd() : nullptr;
    if (!DialogRunner::CreateIndirect(*this, *dialogTemplate, owner, false)) {
        return FALSE;
    }
    // Without WS_VISIBLE in the template the caller has to show the dialog; DoModal shows it
    // regardless.
    if ((dialogTemplate->style & WS_VISIBLE) != 0) {
        ShowWindow(SW_SHOW);
    }
    return TRUE;
}

void CDialog::EndDialog(int result) {
    if (!OnInterfaceThread()) {
        detail::Call([&] { EndDialog(result); });
        return;
    }
    if (m_pImpl == nullptr) {
        return;
    }
    if (m_pImpl->m_bModalDialog) {
        detail::EndModalLoop(*m_pImpl, result);
    } else if (m_pImpl->m_pWidget) {
        // A modeless dialog that ends is only hidden; DestroyWindow removes it.
        m_pImpl->m_pWidget->hide();
    }
}

BOOL CDialog::DestroyWindow() {
    return CWnd::DestroyWindow();
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// The low word of wParam is the control id, the high word the notification. An override that
// doesn't pass IDOK and IDCANCEL on to here cuts off OnOK and OnCancel.
BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDOK:
                OnOK();
                return TRUE;
            case IDCANCEL:
                OnCancel();
                return TRUE;
            default:
                break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

}  // namespace win
