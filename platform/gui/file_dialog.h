#pragma once
// The open-file dialog over Qt's own file dialog, configured through a record like the
// original's. OnInitDialog may reach the dialog's controls by their original ids (1090 name
// label, 1152 name box, 1089 type label, 1136 type list, 1 OK) through GetParent(). The
// process's current directory follows the folder shown and is put back on close
// (OFN_NOCHANGEDIR).
#include <string>

#include "platform/gui/dialog.h"

namespace win {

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
