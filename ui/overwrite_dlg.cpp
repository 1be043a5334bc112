/*
 * Asks whether a file may be replaced and hands the answer back in two parts, DoModal's result and
 * m_bYesToAll. OnInitDialog turns the stored name, sizes and times into strings, placed by index
 * so that the bindings in kOverwriteTexts can pick them.
 */
#include "ui/overwrite_dlg.h"

#include <utility>

#include "core/overwrite_texts.h"
#include "core/resource_ids.h"
#include "ui/dialog_texts.h"

COverwriteDlg::COverwriteDlg(std::string fileName, std::int64_t size1, std::int64_t size2,
                             win::FILETIME time1, win::FILETIME time2, win::CWnd* parent)
    : win::CDialog(IDD_OVERWRITE, parent),
      m_strFileName(std::move(fileName)),
      m_nSize1(size1),
      m_nSize2(size2),
      m_ftTime1(time1),
      m_ftTime2(time2) {
    MapCommand(IDC_OVERWRITE_YES_TO_ALL, [this] { OnYesToAll(); });
}

win::BOOL COverwriteDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    std::string arguments[kOverwriteArguments];
    arguments[kFileNameArgument] = m_strFileName;
    arguments[kExistingSizeArgument] = FormatFileSize(m_nSize1);
    arguments[kNewSizeArgument] = FormatFileSize(m_nSize2);
    arguments[kExistingDateArgument] = FileDateText(m_ftTime1);
    arguments[kNewDateArgument] = FileDateText(m_ftTime2);
    return ApplyTextBindings(*this, kOverwriteTexts, arguments);
}

// The flag is set first because SendMessage handles the OK command before it returns; the caller
// then sees IDOK, as for a plain yes, and tells the two apart by m_bYesToAll.
void COverwriteDlg::OnYesToAll() {
    m_bYesToAll = win::TRUE;
    SendMessage(win::WM_COMMAND, win::IDOK, 0);
}
