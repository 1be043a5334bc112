// A worker thread talks to a dialog on the interface thread, as the copy does, three ways:
// a blocking SendMessage (the round trip every sent message pays), a blocking SetWindowText
// on a label, and SetDlgItemText, which hands the latest text over without a round trip.
// Prints microseconds per call, and checks that the last handed-over text arrived.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/paint.h"
#include "platform/gui/resources.h"

namespace {

constexpr win::UINT kDialog = 1;
constexpr int kLabel = 1007;
constexpr win::UINT WM_PING = win::WM_USER + 1;

const std::vector<win::DialogTemplate> kDialogs = {
    {kDialog,
     0x90C008C4,
     272,
     154,
     "Hops",
     {{win::IDCANCEL, win::ControlKind::Button, "Cancel", 111, 133, 50, 14, 0x50010000},
      {kLabel, win::ControlKind::Label, "filename1", 7, 28, 258, 8, 0x50020000}}}};

int g_calls = 20000;

class Frame : public win::CWnd {
  public:
    Frame() {
        CreateEx(0, win::AfxRegisterWndClass(win::CS_DBLCLKS), "Bench", 0x00C80000,
                 win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                 nullptr, nullptr);
    }

  protected:
    void PostNcDestroy() override { delete this; }
};

class PingDialog : public win::CDialog {
  public:
    PingDialog() : CDialog(kDialog) {
        MapMessage(WM_PING, [](win::WPARAM wParam, win::LPARAM) {
            return static_cast<win::LRESULT>(wParam + 1);
        });
    }
};

template <class Call>
double MicrosecondsPerCall(Call call) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < g_calls; ++i) {
        call(i);
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - begin;
    return spent.count() / g_calls;
}

class BenchApp : public win::CWinApp {
  public:
    win::BOOL InitInstance() override {
        m_pMainWnd = new Frame;
        m_pMainWnd->ShowWindow(win::SW_SHOW);
        m_dialog.Create(kDialog);
        m_worker = std::thread([this] { Measure(m_dialog.GetSafeHwnd()); });
        return win::TRUE;
    }
    int ExitInstance() override {
        m_worker.join();
        return m_status;
    }

  private:
    void Measure(win::HWND dialog) {
        const win::HWND label = win::GetDlgItem(dialog, kLabel);
        const double sent = MicrosecondsPerCall([&](int i) {
            if (win::SendMessage(dialog, WM_PING, static_cast<win::WPARAM>(i), 0) != i + 1) {
                m_status = 1;
            }
        });
        const double blockingText = MicrosecondsPerCall(
            [&](int i) { win::SetWindowText(label, ("file " + std::to_string(i)).c_str()); });
        const double handedOver = MicrosecondsPerCall([&](int i) {
            win::SetDlgItemText(dialog, kLabel, ("file " + std::to_string(i)).c_str());
        });
        // A blocking call after the handed-over texts finds the last of them applied.
        const std::string last = "file " + std::to_string(g_calls - 1);
        if (m_dialog.GetDlgItem(kLabel)->GetWindowText() != last) {
            std::fprintf(stderr, "the last text did not arrive\n");
            m_status = 1;
        }
        std::printf("calls per kind:                 %d\n", g_calls);
        std::printf("blocking SendMessage:           %.2f us/call\n", sent);
        std::printf("blocking SetWindowText (label): %.2f us/call\n", blockingText);
        std::printf("handed-over SetDlgItemText:     %.2f us/call\n", handedOver);
        m_pMainWnd->DestroyWindow();
    }

    PingDialog m_dialog;
    std::thread m_worker;
    int m_status = 0;
};

BenchApp theApp;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        g_calls = std::max(1, std::atoi(argv[1]));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return win::AfxWinMain(argc, argv, win::Resources{kDialogs, {}});
}
