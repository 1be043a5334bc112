// A small program on the dialog framework for the real-window test: a blue main window and,
// in front of it, a modal dialog with a default OK button and a Cancel button. The exit status
// says how the dialog ended: 11 OK, 12 Cancel, 13 otherwise.
#include <vector>

#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/paint.h"
#include "platform/gui/resources.h"

namespace {

constexpr win::UINT kDemo = 1;

const std::vector<win::DialogTemplate> kDialogs = {
    {kDemo,
     0x10C008C4,
     186,
     95,
     "Platform demo",
     {{win::IDOK, win::ControlKind::DefaultButton, "OK", 25, 74, 50, 14, 0x50010001},
      {win::IDCANCEL, win::ControlKind::Button, "Cancel", 115, 74, 50, 14, 0x50010000},
      {1000, win::ControlKind::Label,
       "Press Return for OK or Escape for Cancel; the exit status tells which.", 10, 10, 166, 40,
       0x50020000}}}};

class BlueWindow : public win::CWnd {
  public:
    // Only creates the window; InitInstance places and shows it once the paint handler below is in
    // place.
    BlueWindow() {
        const std::string windowClass =
            win::AfxRegisterWndClass(win::CS_DBLCLKS, win::LoadCursor(nullptr, win::IDC_ARROW),
                                     reinterpret_cast<win::HBRUSH>(win::COLOR_WINDOW + 1));
        CreateEx(0, windowClass, "Platform demo backdrop", 0x00C80000, win::CW_USEDEFAULT,
                 win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT, nullptr, nullptr);
        // The handler captures this, so it must not outlive the window object.
        MapMessage(win::WM_PAINT, [this](win::WPARAM, win::LPARAM) {
            win::CPaintDC dc(this);
            win::RECT client;
            GetClientRect(&client);
            win::CBrush blue(win::RGB(0, 0, 200));
            dc.FillRect(&client, blue);
            return win::LRESULT{0};
        });
    }

  protected:
    // The object frees itself when its window is gone, so it must be created with new and not
    // deleted by anyone else.
    void PostNcDestroy() override { delete this; }
};

class DemoApp : public win::CWinApp {
  public:
    win::BOOL InitInstance() override {
        m_pMainWnd = new BlueWindow;
        // Read first, so that writing the placement back changes nothing but the normal rectangle.
        win::WINDOWPLACEMENT placement;
        m_pMainWnd->GetWindowPlacement(&placement);
        // SM_CYFULLSCREEN counts only the client height below a caption, so the caption is added:
        // 24 + 1056 gives 1080.
        placement.rcNormalPosition = {
            0, 0, win::GetSystemMetrics(win::SM_CXFULLSCREEN),
            win::GetSystemMetrics(win::SM_CYCAPTION) + win::GetSystemMetrics(win::SM_CYFULLSCREEN)};
        m_pMainWnd->SetWindowPlacement(&placement);
        m_pMainWnd->ShowWindow(m_nCmdShow);
        // Paints the blue now, before the modal dialog opens in front of it.
        m_pMainWnd->UpdateWindow();
        win::CDialog dialog(kDemo);
        const win::INT_PTR result = dialog.DoModal();
        // Stored before the window is destroyed, for ExitInstance to return.
        m_nStatus = result == win::IDOK ? 11 : result == win::IDCANCEL ? 12 : 13;
        // This ends in PostNcDestroy, which deletes the BlueWindow; it must not be used
        // afterwards.
        m_pMainWnd->DestroyWindow();
        return win::TRUE;
    }
    int ExitInstance() override { return m_nStatus; }

  private:
    int m_nStatus = 13;
};

// main does not name this object: as in MFC, constructing it is what makes the application known
// to AfxWinMain.
DemoApp theApp;

}  // namespace

int main(int argc, char** argv) {
    return win::AfxWinMain(argc, argv, win::Resources{kDialogs, {}});
}
