#pragma once
// What the copy tells the progress dialog, on the worker thread: the file's name and target path
// in controls 1007 and 1009, the bar's position, the overwrite question (dialog 103), the message
// of a run stopped before the copy; and the installation log, which reads each entry's outcome.
#include <string>

#include "engine/copy_observer.h"
#include "engine/install_log.h"

class ProgressDlgObserver : public CopyObserver {
  public:
    // Made on the interface thread by the progress dialog for its window; sets the bar's range.
    explicit ProgressDlgObserver(win::HWND dialog);

    win::HWND Window() const override;
    void ShowFile(const std::string& fileName, const std::string& target) override;
    void ShowPosition(int position) override;
    OverwriteAnswer AskOverwrite(const OverwriteQuestion& question) override;
    void CopyBegins(const DeliveryFacts& facts) override;
    void ShowStopMessage(const std::string& text) override;
    void EntryDone(const EntryReport& report) override;

    // Read by the completion once the worker's notice has come.
    InstallLog& Log() { return m_log; }

  private:
    InstallLog m_log;
    const win::HWND m_hDlg;
    const win::HWND m_hBar;
};
