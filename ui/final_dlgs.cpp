/*
 * Shows the message that ends a run: ShowFinalMessage picks a modal dialog or a message box by the
 * outcome, and the two dialogs fill their controls from their text tables when they open.
 */
#include "ui/final_dlgs.h"

#include "core/config.h"
#include "core/resource_ids.h"
#include "platform/gui/app.h"
#include "ui/dialog_texts.h"

namespace {

// Shown when text 26 of SETUP.TXT is not to be had.
constexpr const char* kCopyFailedFallback =
    "Some of the book's files could not be copied. The installation is not complete.";

}  // namespace

CFinishedDlg::CFinishedDlg() : win::CDialog(IDD_FINISHED) {}

win::BOOL CFinishedDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, kFinishedTexts);
}

CCancelledDlg::CCancelledDlg() : win::CDialog(IDD_CANCELLED) {}

win::BOOL CCancelledDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    return ApplyTextBindings(*this, kCancelledTexts);
}

// Returns only once the user has closed the dialog, so the local object outlives its window.
void ShowCancelledDialog() {
    CCancelledDlg dlg;
    dlg.DoModal();
}

void ShowFinishedDialog() {
    CFinishedDlg dlg;
    dlg.DoModal();
}

// Blocks until the message is dismissed, except for Abandoned, which shows nothing and returns at
// once.
void ShowFinalMessage(InstallOutcome outcome) {
    switch (outcome) {
        case InstallOutcome::Finished:
            ShowFinishedDialog();
            break;
        case InstallOutcome::Cancelled:
            ShowCancelledDialog();
            break;
        case InstallOutcome::Failed:
            win::AfxMessageBox(TextLineOr(26, kCopyFailedFallback),
                               win::MB_OK | win::MB_ICONEXCLAMATION, 0);
            break;
        case InstallOutcome::Abandoned:
            break;
    }
}
