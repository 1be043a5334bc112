#include "ui/overwrite_dlg.h"

#include <utility>

#include "core/overwrite_texts.h"
#include "core/resource_ids.h"
#include "ui/dialog_texts.h"

COverwriteDlg::COverwriteDlg(std::string strFileName, std::int64_t nSize1, std::int64_t nSize2,
                             win::FILETIME ftTime1, win::FILETIME ftTime2, win::CWnd* pParent)
    : win::CDialog(IDD_OVERWRITE, pParent),
      m_strFileName(std::move(strFileName)),
      m_nSize1(nSize1),
      m_nSize2(nSize2),
      m_ftTime1(ftTime1),
      m_ftTime2(ftTime2) {
    MapCommand(IDC_OVERWRITE_YES_TO_ALL, [this] { OnYesToAll(); });
}

win::BOOL COverwriteDlg::OnInitDialog() {
    win::CDialog::OnInitDialog();
    std::string strArguments[kOverwriteArguments];
    strArguments[kFileNameArgument] = m_strFileName;
    strArguments[kExistingSizeArgument] = FormatFileSize(m_nSize1);
    strArguments[kNewSizeArgument] = FormatFileSize(m_nSize2);
    strArguments[kExistingDateArgument] = FileDateText(m_ftTime1);
    strArguments[kNewDateArgument] = FileDateText(m_ftTime2);
    return ApplyTextBindings(*this, kOverwriteTexts, strArguments);
}

void COverwriteDlg::OnYesToAll() {
    m_bYesToAll = win::TRUE;
    SendMessage(win::WM_COMMAND, win::IDOK, 0);
}
