#pragma once
// Dialog 103: asked on the worker thread before an existing file is replaced. It names the
// file and shows the size and date of the new file and of the one already there.
#include <cstdint>
#include <string>

#include "platform/gui/dialog.h"

class COverwriteDlg : public win::CDialog {
  public:
    // The first pair describes the file already there, the second the one about to be copied.
    COverwriteDlg(std::string fileName, std::int64_t size1, std::int64_t size2, win::FILETIME time1,
                  win::FILETIME time2, win::CWnd* parent = nullptr);

    win::BOOL m_bYesToAll = win::FALSE;
    std::string m_strFileName;
    std::int64_t m_nSize1;
    std::int64_t m_nSize2;
    win::FILETIME m_ftTime1;
    win::FILETIME m_ftTime2;

  protected:
    win::BOOL OnInitDialog() override;
    void OnYesToAll();
};
