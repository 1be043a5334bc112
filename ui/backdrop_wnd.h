#pragma once
// The main window: a captioned window over the whole working area, a vertical blue gradient
// and, when configured, the book's title with a drop shadow. It owns every dialog; destroying
// it ends the program. A heap object that deletes itself after its last message.
#include "platform/gui/paint.h"
#include "platform/gui/window.h"

class CBackdropWnd : public win::CWnd {
  public:
    CBackdropWnd();
    ~CBackdropWnd() override = default;

  protected:
    void OnPaint();
    void OnClose();
    void OnWaitForWorker();
    void PostNcDestroy() override;

    win::RECT m_rcNormal;
    win::BOOL m_bFont = win::FALSE;
    win::CFont m_font;

  private:
    static constexpr win::UINT kWaitForWorker = win::WM_USER + 100;
    bool m_bClosing = false;  // a second close while the first waits for the worker is ignored
};
