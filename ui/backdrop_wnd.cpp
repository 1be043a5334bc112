#include "ui/backdrop_wnd.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "core/config.h"
#include "core/resource_ids.h"
#include "core/state.h"
#include "platform/kernel/threads.h"

namespace {

constexpr int kBrushCount = 256;
constexpr char kTitleFallback[] = "Setup";

}  // namespace

CBackdropWnd::CBackdropWnd() : m_rcNormal{} {
    MapMessage(win::WM_PAINT, [this](win::WPARAM, win::LPARAM) -> win::LRESULT {
        OnPaint();
        return 0;
    });
    MapMessage(win::WM_CLOSE, [this](win::WPARAM, win::LPARAM) -> win::LRESULT {
        OnClose();
        return 0;
    });
    MapMessage(kWaitForWorker, [this](win::WPARAM, win::LPARAM) -> win::LRESULT {
        OnWaitForWorker();
        return 0;
    });

    win::HICON icon = win::LoadIcon(IDI_SETUP);
    win::HCURSOR cursor = win::LoadCursor(nullptr, win::IDC_ARROW);
    const std::string className = win::AfxRegisterWndClass(
        win::CS_DBLCLKS, cursor,
        reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(win::COLOR_WINDOW + 1)), icon);

    CreateEx(0, className, "Setup", win::WS_CAPTION | win::WS_SYSMENU, win::CW_USEDEFAULT,
             win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT, nullptr, nullptr);

    m_bFont = m_font.Attach(win::CreateFont(-28, 0, 0, 0, win::FW_NORMAL, win::TRUE, win::FALSE,
                                            win::FALSE, win::ANSI_CHARSET, 0, 0, 0,
                                            win::FF_SWISS | win::DEFAULT_PITCH, "ARIAL"));

    const int captionHeight = win::GetSystemMetrics(win::SM_CYCAPTION);
    const int fullScreenHeight = win::GetSystemMetrics(win::SM_CYFULLSCREEN);
    const int fullScreenWidth = win::GetSystemMetrics(win::SM_CXFULLSCREEN);
    win::SetRect(&m_rcNormal, 0, 0, fullScreenWidth, captionHeight + fullScreenHeight);
    win::WINDOWPLACEMENT placement;
    GetWindowPlacement(&placement);
    placement.rcNormalPosition = m_rcNormal;
    SetWindowPlacement(&placement);
}

void CBackdropWnd::OnPaint() {
    win::CPaintDC dc(this);

    std::array<std::unique_ptr<win::CBrush>, kBrushCount> brushes;
    for (int i = 0; i < kBrushCount; ++i) {
        brushes[i].reset(new (std::nothrow) win::CBrush(
            win::RGB(0, 0, static_cast<win::BYTE>(kBrushCount - 1 - i))));
    }

    win::RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A running sum in 64 bits: the shade of row y is (255 * y) / H, never black.
    std::int64_t shadeSum = 0;
    for (int y = 0; y < height; ++y, shadeSum += kBrushCount - 1) {
        win::RECT row;
        win::SetRect(&row, 0, y, width, y + 1);
        const auto& brush = brushes[static_cast<std::size_t>(shadeSum / height)];
        dc.FillRect(&row, brush ? brush->GetSafeHandle() : nullptr);
    }

    for (auto& brush : brushes) {
        brush.reset();
    }

    if (m_bFont && g_bConfigLoaded) {
        win::CFont* oldFont = dc.SelectObject(&m_font);
        const std::string title = TextLineOr(2, kTitleFallback);
        dc.SetBkMode(win::TRANSPARENT);
        dc.SetTextColor(win::RGB(0, 0, 0));
        dc.TextOut(50, 50, title, static_cast<int>(title.size()));
        dc.SetTextColor(win::RGB(255, 255, 255));
        dc.TextOut(46, 46, title, static_cast<int>(title.size()));
        dc.SelectObject(oldFont);
    }
}

// Closing the backdrop ends the program. While the copy runs, the copy is cancelled and the
// worker released first, and the window goes only once the worker has ended, so that it never
// outlives the dialogs and the configuration tables.
void CBackdropWnd::OnClose() {
    if (m_bClosing) {
        return;
    }
    m_bClosing = true;
    if (!win::WorkerThreadsRunning()) {
        DestroyWindow();
        return;
    }
    win::SetEvent(g_evCancel);
    g_bCancelled = win::TRUE;
    // Takes with it any question or message box that holds the worker.
    win::DestroyWindow(g_hProgressDlg);
    // The modal loop of that question may lie below this handler and can only return after it,
    // so the worker is waited for in later turns of the message loop, never in here.
    PostMessage(kWaitForWorker);
}

void CBackdropWnd::OnWaitForWorker() {
    if (win::WorkerThreadsRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PostMessage(kWaitForWorker);
        return;
    }
    win::JoinWorkerThreads(true);
    DestroyWindow();
}

void CBackdropWnd::PostNcDestroy() {
    delete this;
}
