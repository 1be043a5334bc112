#pragma once
// The ids of Setup's resources: dialog templates, the controls in them, and the icons.
#include "platform/kernel/types.h"

// Dialog templates.
inline constexpr win::UINT IDD_WELCOME = 101;
inline constexpr win::UINT IDD_CANCEL_CONFIRM = 102;
inline constexpr win::UINT IDD_OVERWRITE = 103;
inline constexpr win::UINT IDD_FINISHED = 104;
inline constexpr win::UINT IDD_DESTINATION = 105;
inline constexpr win::UINT IDD_FOLDER_PICKER = 107;  // child template, never shown
inline constexpr win::UINT IDD_PROGRESS = 108;
inline constexpr win::UINT IDD_CANCELLED = 111;

// Controls. The main text of every dialog has one id; the others are named by their dialog.
inline constexpr int IDC_TEXT = 1000;
inline constexpr int IDC_OVERWRITE_YES_TO_ALL = 1001;
inline constexpr int IDC_DESTINATION_CHANGE = 1002;
inline constexpr int IDC_DESTINATION_FOLDER = 1003;
inline constexpr int IDC_PROGRESS_FILE_NAME = 1007;
inline constexpr int IDC_PROGRESS_TO = 1008;
inline constexpr int IDC_PROGRESS_TARGET_PATH = 1009;
inline constexpr int IDC_PROGRESS_BAR = 1020;  // the bar that moves by bytes copied
inline constexpr int IDC_OVERWRITE_EXISTING =
    1008;  // "Would you like to replace the existing file"
inline constexpr int IDC_OVERWRITE_EXISTING_SIZE = 1010;
inline constexpr int IDC_OVERWRITE_EXISTING_DATE = 1011;
inline constexpr int IDC_OVERWRITE_WITH = 1012;  // "with this one?"
inline constexpr int IDC_OVERWRITE_NEW_SIZE = 1013;
inline constexpr int IDC_OVERWRITE_NEW_DATE = 1014;

// Icons.
inline constexpr win::UINT IDI_SETUP = 31234;    // computer and carton, 32 and 16 pixels
inline constexpr win::UINT IDI_FINISHED = 110;   // computer and carton, 32 pixels
inline constexpr win::UINT IDI_OVERWRITE = 112;  // two sheets and arrows, 32 pixels
