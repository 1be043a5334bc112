#pragma once
// Setup's resources: the dialog templates and the three icons.
#include "platform/gui/resources.h"

// Templates.
inline constexpr win::UINT IDD_WELCOME = 101;
inline constexpr win::UINT IDD_CANCEL_CONFIRM = 102;
inline constexpr win::UINT IDD_OVERWRITE = 103;
inline constexpr win::UINT IDD_FINISHED = 104;
inline constexpr win::UINT IDD_DESTINATION = 105;
inline constexpr win::UINT IDD_FOLDER_PICKER = 107;  // child template, never shown
inline constexpr win::UINT IDD_PROGRESS = 108;
inline constexpr win::UINT IDD_CANCELLED = 111;

// Icons.
inline constexpr win::UINT IDI_SETUP = 31234;    // computer and carton, 32 and 16 pixels
inline constexpr win::UINT IDI_FINISHED = 110;   // computer and carton, 32 pixels
inline constexpr win::UINT IDI_OVERWRITE = 112;  // two sheets and arrows, 32 pixels

const win::Resources& SetupResources();
