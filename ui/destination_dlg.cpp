#include "ui/destination_dlg.h"

#include <cstdint>
#include <optional>

#include "core/config.h"
#include "core/destination_rules.h"
#include "core/resource_ids.h"
#include "core/state.h"
#include "platform/gui/file_dialog.h"
#include "platform/kernel/files.h"
#include "ui/cancel_confirm_dlg.h"
#include "ui/dialog_texts.h"
#include "ui/folder_picker_dlg.h"
#include "ui/progress_dlg.h"

namespace {

constexpr char kNoSpaceCaptionFallback[] = "Not enough disk space";
constexpr char kNoSpaceTextFallback[] =
    "There is not enough free space on the destination drive for the book's files. "
    "Setup is exiting.";

}  // namespace

CDestinationDlg g_dlgDestination;

CDestinationDlg::CDestinationDlg() : win::CDialog(IDD_DESTINATION) {
    MapCommand(IDC_DESTINATION_CHANGE, [this] { OnChange(); });
}

win::BOOL CDestinationDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    // The one text from SETUP.INI: the default destination.
    const std::string arguments[] = {Setting(1)};
    return ApplyTextBindings(*this, kDestinationTexts, arguments);
}

void CDestinationDlg::OnChange() {
    // The hidden name box's dummy: it names no file, so OK is accepted and the folder shown taken.
    CFolderPickerDlg picker(win::TRUE, "bmp", "glimp is a bozo.zyx",
                            win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, nullptr, nullptr);
    if (picker.DoModal() != win::IDOK) {
        g_strDest = g_strDefaultDest;
    } else if (IsDriveRoot(g_strDest) && !g_strDefaultDest.empty()) {
        // A bare root means the default destination on that drive.
        std::string onDrive = g_strDefaultDest;
        onDrive[0] = g_strDest[0];
        g_strDest = onDrive;
    }
    SetDlgItemText(IDC_DESTINATION_FOLDER, g_strDest);
}

void CDestinationDlg::OnOK() {
    DestroyWindow();

    // Measured on the file system that will hold the destination: a drive here spans several.
    win::DWORD sectorsPerCluster = 0;
    win::DWORD bytesPerSector = 0;
    win::DWORD freeClusters = 0;
    win::DWORD totalClusters = 0;
    const win::BOOL measured = win::GetDiskFreeSpace(
        g_strDest.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters);
    std::optional<std::uint64_t> freeBytes;
    if (measured) {
        freeBytes = static_cast<std::uint64_t>(freeClusters) * bytesPerSector * sectorsPerCluster;
    }

    if (IsEnoughFreeSpace(freeBytes, Setting(5))) {
        if (!g_dlgProgress.Start()) {
            // Without the progress dialog nothing else would ever end the run.
            win::DestroyWindow(g_hMainWnd);
        }
        return;
    }
    const std::string text = TextLineOr(16, kNoSpaceTextFallback);
    const std::string caption = TextLineOr(15, kNoSpaceCaptionFallback);
    // No owner: the dialog's window is already gone.
    win::MessageBox(nullptr, text.c_str(), caption.c_str(), win::MB_OK);
    win::DestroyWindow(g_hMainWnd);
}

void CDestinationDlg::OnCancel() {
    CCancelConfirmDlg confirm;
    if (confirm.DoModal() == win::IDOK) {
        win::DestroyWindow(g_hMainWnd);
    }
}
