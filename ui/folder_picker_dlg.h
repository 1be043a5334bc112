#pragma once
// The folder picker: the open-file dialog with a filter that no file matches, its name and type
// controls hidden, and OK taking the folder on display (into g_strDest) instead of a file.
#include "platform/gui/file_dialog.h"

class CFolderPickerDlg : public win::CFileDialog {
  public:
    CFolderPickerDlg(win::BOOL openFileDialog, const char* defExt, const char* fileName,
                     win::DWORD flags, const char* filter, win::CWnd* parentWnd);

  protected:
    win::BOOL OnInitDialog() override;
    win::BOOL OnFileNameOK() override;
};
