#include "ui/overwrite_dlg.h"

#include <array>
#include <utility>

#include "core/resource_ids.h"
#include "platform/kernel/times.h"
#include "ui/dialog_texts.h"

namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sunday,  ",    "Monday,  ",   "Tuesday,  ",
                                                  "Wednesday,  ", "Thursday,  ", "Friday,  ",
                                                  "Saturday,  "};
constexpr std::array<const char*, 12> kMonths = {
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December "};

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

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

std::string FormatFileSize(std::int64_t nSize) {
    if (nSize < 1024) {
        return std::to_string(nSize) + " bytes";
    }
    if (nSize < 1048576) {
        return std::to_string((nSize + 512) / 1024) + " KB";
    }
    return std::to_string((nSize + 524288) / 1048576) + " MB";
}

std::string FormatFileDate(const win::SYSTEMTIME& st) {
    std::string strDate =
        st.wDayOfWeek < kWeekdays.size() ? kWeekdays[st.wDayOfWeek] : kWeekdays[1];
    strDate += st.wMonth >= 1 && st.wMonth <= 12 ? kMonths[st.wMonth - 1] : kMonths[0];
    strDate += std::to_string(st.wDay) + ", ";
    strDate += std::to_string(st.wYear) + ",  ";
    const int nHour12 = st.wHour == 0 ? 12 : (st.wHour <= 12 ? st.wHour : st.wHour - 12);
    strDate += std::to_string(nHour12) + ":";
    strDate += TwoDigits(st.wMinute) + ":";
    strDate += TwoDigits(st.wSecond) + "  ";
    strDate += st.wHour <= 11 ? "AM" : "PM";
    return strDate;
}

std::string FileDateText(const win::FILETIME& ft) {
    win::FILETIME ftLocal;
    win::SYSTEMTIME st;
    if (!win::FileTimeToLocalFileTime(&ft, &ftLocal) || !win::FileTimeToSystemTime(&ftLocal, &st)) {
        return {};
    }
    return FormatFileDate(st);
}

std::vector<std::string> WidestOverwriteArguments(const std::string& strFileName) {
    const win::SYSTEMTIME widest{2026, 9, 3, 30, 12, 59, 59, 0};  // Wednesday, September 30
    std::vector<std::string> arguments(kOverwriteArguments);
    arguments[kFileNameArgument] = strFileName;
    arguments[kExistingSizeArgument] = arguments[kNewSizeArgument] = FormatFileSize(1023);
    arguments[kExistingDateArgument] = arguments[kNewDateArgument] = FormatFileDate(widest);
    return arguments;
}
