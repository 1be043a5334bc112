#include "app/setupapp.h"

#include "app/config_files.h"
#include "app/validation.h"
#include "core/config.h"
#include "core/resource_ids.h"
#include "core/state.h"
#include "platform/kernel/shelllink.h"
#include "ui/backdrop_wnd.h"
#include "ui/destination_dlg.h"
#include "ui/welcome_dlg.h"

// The one application object; its title is the program file's name.
CSetupApp theApp;

win::BOOL CSetupApp::InitInstance() {
    // Both configuration files loaded, until one of them cannot be read.
    g_bConfigLoaded = win::TRUE;

    // SETUP.INI, its validation and the destination it proposes.
    if (!ReadConfigFile(ConfigFile::SetupIni)) {
        g_bConfigLoaded = win::FALSE;
    } else {
        ValidateSettings();
        g_strDest = Setting(1);
        g_strDefaultDest = g_strDest;
    }

    // SETUP.TXT, the texts of every window.
    if (!ReadConfigFile(ConfigFile::SetupTxt)) {
        g_bConfigLoaded = win::FALSE;
    }

    // The backdrop is the main window; it deletes itself once its window is gone.
    auto* backdrop = new CBackdropWnd;
    m_pMainWnd = backdrop;
    backdrop->ShowWindow(m_nCmdShow);
    backdrop->UpdateWindow();

    // The completion creates the shortcut and uninitialises COM on this thread.
    win::CoInitialize(nullptr);

    // The backdrop by its handle, so that any layer can end the run by destroying it.
    g_hMainWnd = backdrop->GetSafeHwnd();

    // The welcome, modal; then the destination dialog, modeless and owned by the main window,
    // which runs the rest of the installation from the program's loop.
    g_dlgWelcome.DoModal();
    g_dlgDestination.Create(IDD_DESTINATION, nullptr);
    return win::TRUE;
}

int CSetupApp::ExitInstance() {
    g_settings.clear();
    g_settings.shrink_to_fit();
    g_texts.clear();
    g_texts.shrink_to_fit();
    return 1;
}
