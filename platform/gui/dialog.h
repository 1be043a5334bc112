#pragma once
// Dialogs built from templates. Owners: a modeless dialog is owned by the main window; a modal
// one by the main window's last active pop-up, which is disabled while it runs. Enter presses
// the default button, Escape sends IDCANCEL, "&" gives a mnemonic, tab order is template order.
#include "platform/gui/window.h"

namespace win {

// Control styles of the templates.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_ICON = 0x3;

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally, from any thread (carried to the interface thread while the
    // caller waits). IDOK, IDCANCEL or the EndDialog value; -1 when it cannot be shown.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless; OnInitDialog runs inside this call.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    BOOL DestroyWindow() override;

    UINT TemplateId() const { return m_nTemplateId; }

  protected:
    // TRUE: the focus goes to the first control with a tab stop.
    virtual BOOL OnInitDialog();
    virtual void OnOK();      // ends a modal dialog with IDOK
    virtual void OnCancel();  // ends a modal dialog with IDCANCEL
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    friend class DialogRunner;
    UINT m_nTemplateId;
    CWnd* m_pParentWnd;
};

}  // namespace win
