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

    win::HICON hIcon = win::LoadIcon(IDI_SETUP);
    win::HCURSOR hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
    const std::string strClass = win::AfxRegisterWndClass(
        win::CS_DBLCLKS, hCursor,
        reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(win::COLOR_WINDOW + 1)), hIcon);

    CreateEx(0, strClass, "Setup", win::WS_CAPTION | win::WS_SYSMENU, win::CW_USEDEFAULT,
             win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT, nullptr, nullptr);

    m_bFont = m_font.Attach(win::CreateFont(-28, 0, 0, 0, win::FW_NORMAL, win::TRUE, win::FALSE,
                                            win::FALSE, win::ANSI_CHARSET, 0, 0, 0,
                                            win::FF_SWISS | win::DEFAULT_PITCH, "ARIAL"));

    const int cyCaption = win::GetSystemMetrics(win::SM_CYCAPTION);
    const int cyFullScreen = win::GetSystemMetrics(win::SM_CYFULLSCREEN);
    const int cxFullScreen = win::GetSystemMetrics(win::SM_CXFULLSCREEN);
    win::SetRect(&m_rcNormal, 0, 0, cxFullScreen, cyCaption + cyFullScreen);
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

    win::RECT rcClient;
    GetClientRect(&rcClient);
    const int nWidth = rcClient.right - rcClient.left;
    const int nHeight = rcClient.bottom - rcClient.top;
    // A running sum in 64 bits: the shade of row y is (255 * y) / H, never black.
    std::int64_t nShadeSum = 0;
    for (int y = 0; y < nHeight; ++y, nShadeSum += kBrushCount - 1) {
        win::RECT rcRow;
        win::SetRect(&rcRow, 0, y, nWidth, y + 1);
        const auto& brush = brushes[static_cast<std::size_t>(nShadeSum / nHeight)];
        dc.FillRect(&rcRow, brush ? brush->GetSafeHandle() : nullptr);
    }

    for (auto& brush : brushes) {
        brush.reset();
    }

    if (m_bFont && g_bConfigLoaded) {
        win::CFont* pOldFont = dc.SelectObject(&m_font);
        const std::string strTitle = TextLineOr(2, kTitleFallback);
        dc.SetBkMode(win::TRANSPARENT);
        dc.SetTextColor(win::RGB(0, 0, 0));
        dc.TextOut(50, 50, strTitle, static_cast<int>(strTitle.size()));
        dc.SetTextColor(win::RGB(255, 255, 255));
        dc.TextOut(46, 46, strTitle, static_cast<int>(strTitle.size()));
        dc.SelectObject(pOldFont);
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
