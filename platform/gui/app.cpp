/*
 * Starts a program around the one registered CWinApp and takes it down again. The constructor
 * records the object in g_pApp, so it must exist before AfxWinMain looks it up. AfxWinMain
 * prepares Qt and the interface thread, then InitInstance decides between Run and an early exit.
 * Both ways refuse cross-thread calls before the remaining windows are destroyed.
 */
#include "platform/gui/app.h"
#include "platform/gui/detail/accessibility.h"
#include "platform/gui/detail/look.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/display_loss.h"
#include "platform/gui/detail/modal_loop.h"
#include "platform/gui/detail/window_registry.h"
#include "platform/gui/resources.h"

namespace win {
namespace {

// Constant-initialised, so the application object may register itself during static
// initialisation, before anything else of the framework exists.
CWinApp* g_pApp = nullptr;

// Drops the directory and the last extension: "/opt/bin/viewer.bin" gives "viewer", a null path an
// empty title.
std::string ProgramTitle(const char* programPath) {
    if (programPath == nullptr) {
        return {};
    }
    return std::filesystem::path(programPath).stem().string();
}

// Windows that the program left behind go before the Qt application does.
void DestroyRemainingWindows() {
    // The list is read afresh each round, since destroying one window takes its owned windows
    // along. One without an object, or whose DestroyWindow fails, is unregistered directly, or the
    // loop would meet it again.
    for (;;) {
        const std::vector<HWND> windows = detail::TopLevelWindows();
        if (windows.empty()) {
            return;
        }
        CWnd* object = detail::WindowObject(windows.back());
        if (object == nullptr || !object->DestroyWindow()) {
            detail::UnregisterWindow(windows.back());
        }
    }
}

}  // namespace

CWinApp::CWinApp(const char* appName) {
    if (appName != nullptr) {
        m_strAppName = appName;
    }
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    detail::RunProgramLoop();
    // From here on no window serves other threads: their blocking calls return at once.
    detail::EndInterfaceThreadCalls();
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return 0;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

int AfxWinMain(int argc, char** argv, const Resources& resources) {
    SetResources(resources);
    std::unique_ptr<QApplication> ownApplication;
    if (QCoreApplication::instance() == nullptr) {
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    detail::ApplyLook();
    detail::InstallAccessibility();
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return -1;
    }
    if (app->m_strAppName.empty()) {
        app->m_strAppName = ProgramTitle(argc > 0 ? argv[0] : nullptr);
    }
    QCoreApplication::setApplicationName(QString::fromStdString(app->m_strAppName));
    const detail::DisplayLossWatch displayWatch(app->m_strAppName);
    detail::ResetProgramLoop();
    detail::StartInterfaceThread();

    int status = 0;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd != nullptr) {
            app->m_pMainWnd->DestroyWindow();
        }
        // Releases threads blocked in a call before ExitInstance runs, so an override that joins
        // such a thread does not wait for ever.
        detail::EndInterfaceThreadCalls();
        status = app->ExitInstance();
    } else {
        status = app->Run();
    }
    // Run is virtual and an override may leave this out; after the base version the dispatcher is
    // already null and the repeat is harmless.
    detail::EndInterfaceThreadCalls();
    DestroyRemainingWindows();
    // No loop runs any more, so deletions queued with deleteLater are carried out here, while the
    // application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

void PumpMessagesUntil(const std::function<bool()>& done) {
    // Another thread has no interface events to serve, so it only sleeps between checks.
    if (!detail::OnInterfaceThread()) {
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return;
    }
    while (!done()) {
        // The condition may be made true by another thread without any event: look again
        // every millisecond.
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace win
