#pragma once
// How far the copy has come, in bytes of the source tree, shown by the progress dialog's bar.
#include <cstdint>
#include <string>

#include "platform/gui/window.h"

inline constexpr int kProgressRange = 1000;  // the bar's steps

// The sizes of the files that CopyTree copies from the current directory into strDest, found
// in the same order by the same rules (folders whose names begin with a dot, names that are no
// single name, the destination inside the source and folders whose target path would be too
// long are left out). Stops early once a cancel is published; the current directory is not
// changed.
std::int64_t MeasureTree(const std::string& strDest);

// Moves the bar by the bytes written. The bar shows the end only after Finish; positions are
// posted only when they change, so a copy of many small files posts about kProgressRange times.
class CopyProgress {
  public:
    // hBar may be null or gone: nothing is shown then. Sets the bar's range and position 0.
    CopyProgress(win::HWND hBar, std::int64_t nTotal);

    // Bytes of the current file written so far.
    void Written(std::int64_t nBytes);
    // The current file is done, copied, kept or failed: its whole size counts.
    void EndFile(std::int64_t nSize);
    // The copy is over: the bar shows the end.
    void Finish();

  private:
    void Show(std::int64_t nDone);

    win::HWND m_hBar;
    std::int64_t m_nTotal;
    std::int64_t m_nDone = 0;  // the files before the current one
    int m_nShown = 0;
};
