#include "app/validation.h"

#include "core/config.h"
#include "core/state.h"
#include "platform/gui/app.h"

void ValidateSettings() {
    const SettingsValidation validation = FindSettingsProblems(g_settings);
    // Each box waits for the reader before the next one shows.
    for (const SettingsFinding& finding : validation.findings) {
        win::AfxMessageBox(finding.strMessage, win::MB_OK | win::MB_ICONSTOP);
    }
    if (validation.compressed) {
        g_bCompressed = *validation.compressed;
    }
}
