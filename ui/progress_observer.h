#pragma once
// What the copy tells the progress dialog, on the worker thread: the file's name and target path
// in controls 1007 and 1009, the bar's position, and the overwrite question (dialog 103).
#include <string>

#include "engine/copy_observer.h"

class ProgressDlgObserver : public CopyObserver {
  public:
    // Made on the interface thread by the progress dialog for its window; sets the bar's range.
    explicit ProgressDlgObserver(win::HWND dialog);

    win::HWND Window() const override;
    void ShowFile(const std::string& fileName, const std::string& target) override;
    void ShowPosition(int position) override;
    OverwriteAnswer AskOverwrite(const OverwriteQuestion& question) override;

  private:
    const win::HWND m_hDlg;
    const win::HWND m_hBar;
};
