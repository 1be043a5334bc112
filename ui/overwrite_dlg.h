#pragma once
// Dialog 103: asked on the worker thread before an existing file is replaced. It names the
// file and shows the size and date of the new file and of the one already there.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"

class COverwriteDlg : public win::CDialog {
  public:
    // The first pair describes the file already there, the second the one about to be copied.
    COverwriteDlg(std::string strFileName, std::int64_t nSize1, std::int64_t nSize2,
                  win::FILETIME ftTime1, win::FILETIME ftTime2, win::CWnd* pParent = nullptr);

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

// "975 KB": bytes below 1 KB, KB below 1 MB, MB from there on, rounded half up.
std::string FormatFileSize(std::int64_t nSize);
// "Wednesday,  April 3, 1996,  2:05:09  PM" for a local time.
std::string FormatFileDate(const win::SYSTEMTIME& st);
// The date text of a universal file time in local time; empty when it cannot be converted.
std::string FileDateText(const win::FILETIME& ft);
// The question's arguments (in OverwriteArgument order) at their widest for this file name, to
// measure whether its texts fit: "1023 bytes", and the longest weekday and month with a
// two-digit day and hour.
std::vector<std::string> WidestOverwriteArguments(const std::string& strFileName);
