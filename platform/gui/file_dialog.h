#pragma once
// The open-file dialog over Qt's own file dialog, configured through a record like the
// original's. OnInitDialog may reach the dialog's controls by their original ids (stc3 name
// label, edt1 name box, stc2 type label, cmb1 type list, IDOK) through GetParent(). The
// process's current directory follows the folder shown and is put back on close
// (OFN_NOCHANGEDIR).
#include <string>

#include "platform/gui/dialog.h"

namespace win {

// The original ids of the dialog's controls.
inline constexpr int stc2 = 0x0441;  // the type list's label
inline constexpr int stc3 = 0x0442;  // the name box's label
inline constexpr int stc4 = 0x0443;  // the folder list's label
inline constexpr int cmb1 = 0x0470;  // the type list
inline constexpr int cmb2 = 0x0471;  // the folder list
inline constexpr int edt1 = 0x0480;  // the name box

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    // Pairs of zero-ended strings (description, pattern), the list ended by an empty string.
    const char* lpstrFilter = nullptr;
    char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    const char* lpstrDefExt = nullptr;
    UINT lpTemplateName = 0;
};

class CFileDialog : public CDialog {
  public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                const char* fileName = nullptr, DWORD flags = OFN_HIDEREADONLY,
                const char* filter = nullptr, CWnd* parent = nullptr);
    ~CFileDialog() override;

    INT_PTR DoModal() override;  // IDOK or IDCANCEL
    std::string GetPathName() const;

    OPENFILENAME m_ofn;

  protected:
    BOOL OnInitDialog() override;
    // Called when the user presses OK; FALSE accepts and closes the dialog.
    virtual BOOL OnFileNameOK();

    friend class FileDialogRunner;
    char m_szFileName[MAX_PATH] = {};
    std::string m_strDefExt;
    std::string m_strFilter;  // the filter given, its "|" separators made zero bytes
    BOOL m_bOpenFileDialog;
};

}  // namespace win
