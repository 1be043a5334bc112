#include "ui/progress_observer.h"

#include <ctime>

#include "core/resource_ids.h"
#include "engine/copy_progress.h"
#include "ui/overwrite_dlg.h"

namespace {

DialogResult ResultOf(win::INT_PTR result) {
    if (result == win::IDOK) {
        return DialogResult::Ok;
    }
    return result == -1 ? DialogResult::NotShown : DialogResult::Cancel;
}

}  // namespace

ProgressDlgObserver::ProgressDlgObserver(win::HWND dialog)
    : m_hDlg(dialog), m_hBar(win::GetDlgItem(dialog, IDC_PROGRESS_BAR)) {
    win::SendMessage(m_hBar, win::PBM_SETRANGE32, 0, kProgressRange);
    // A line a file written at once cost a small file's copy a few percent.
    m_log.Gather();
}

win::HWND ProgressDlgObserver::Window() const {
    return m_hDlg;
}

void ProgressDlgObserver::ShowFile(const std::string& fileName, const std::string& target) {
    win::SetDlgItemText(m_hDlg, IDC_PROGRESS_FILE_NAME, fileName.c_str());
    win::SetDlgItemText(m_hDlg, IDC_PROGRESS_TARGET_PATH, target.c_str());
}

void ProgressDlgObserver::ShowPosition(int position) {
    m_log.FlushIfDue();
    win::PostMessage(m_hBar, win::PBM_SETPOS, static_cast<win::WPARAM>(position), 0);
}

OverwriteAnswer ProgressDlgObserver::AskOverwrite(const OverwriteQuestion& question) {
    // A run killed at the question keeps the lines of what was done.
    m_log.Flush();
    OverwriteAnswer answer;
    // Once the progress dialog is gone (the backdrop is being closed), nobody waits for the
    // answer any more: the existing file is kept and no box appears over the backdrop.
    if (!win::IsWindow(m_hDlg)) {
        answer.result = DialogResult::Cancel;
        return answer;
    }
    COverwriteDlg dlg(question.strFileName, question.nSize1, question.nSize2, question.ftTime1,
                      question.ftTime2);
    answer.result = ResultOf(dlg.DoModal());
    answer.bYesToAll = dlg.m_bYesToAll;
    return answer;
}

void ProgressDlgObserver::CopyBegins(const DeliveryFacts& facts) {
    m_log.Begin(facts, std::time(nullptr));
}

// Owned by the progress dialog, named as the owner that the framework would pick, so that the
// box is never shown once that dialog is gone (the backdrop is being closed, and nobody would
// answer) and goes with it when it is destroyed meanwhile.
void ProgressDlgObserver::ShowStopMessage(const std::string& text) {
    m_log.Flush();
    win::MessageBox(m_hDlg, text.c_str(), "", win::MB_OK | win::MB_ICONEXCLAMATION);
}

void ProgressDlgObserver::EntryDone(const EntryReport& report) {
    m_log.Entry(report);
}
