#include "app/setupapp.h"

#include "app/validation.h"
#include "core/config.h"
#include "core/state.h"
#include "platform/kernel/shelllink.h"
#include "ui/backdrop_wnd.h"
#include "ui/destination_dlg.h"
#include "ui/welcome_dlg.h"

// The one application object; its title is the program file's name.
CSetupApp theApp;

win::BOOL CSetupApp::InitInstance() {
    // 1.
    g_bConfigLoaded = win::TRUE;

    // 2. SETUP.INI, its validation and the destination it proposes.
    if (!ReadConfigFile(ConfigFile::SetupIni)) {
        g_bConfigLoaded = win::FALSE;
    } else {
        ValidateSettings();
        g_strDest = Setting(1);
        g_strDefaultDest = g_strDest;
    }

    // 3. SETUP.TXT.
    if (!ReadConfigFile(ConfigFile::SetupTxt)) {
        g_bConfigLoaded = win::FALSE;
    }

    // 4. The backdrop deletes itself once its window is gone.
    auto* backdrop = new CBackdropWnd;
    m_pMainWnd = backdrop;

    // 5.
    backdrop->ShowWindow(m_nCmdShow);
    backdrop->UpdateWindow();

    // 6. The completion creates the shortcut and uninitialises COM on this thread.
    win::CoInitialize(nullptr);

    // 7.
    g_hMainWnd = backdrop->GetSafeHwnd();

    // 8.
    g_dlgWelcome.DoModal();

    // 9. Modeless, owned by the main window.
    g_dlgDestination.Create(105, nullptr);

    // 10.
    return win::TRUE;
}

int CSetupApp::ExitInstance() {
    g_settings.clear();
    g_settings.shrink_to_fit();
    g_texts.clear();
    g_texts.shrink_to_fit();
    return 1;
}
