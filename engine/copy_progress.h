#pragma once
// How far the copy has come, in bytes of the source tree, shown by the progress dialog's bar.
#include <cstdint>

#include "engine/copy_options.h"

class CopyObserver;

inline constexpr int kProgressRange = 1000;  // the bar's steps

// The sizes of the files that CopyTree copies from the current directory into options.strDest,
// found in the same order by the same rules (folders whose names begin with a dot, names that
// are no single name, the destination inside the source, folders whose target path would be too
// long, links that lead out of the delivery and folders that cannot be listed give nothing),
// through the same walk (core/source_walk.h). Stops early once the cancel flag is set; the
// current directory is not changed.
std::int64_t MeasureTree(const CopyOptions& options);

// Moves the bar by the bytes written. The bar shows the end only after Finish; positions are
// told only when they change, so a copy of many small files tells about kProgressRange of them.
class CopyProgress {
  public:
    // Tells position 0.
    CopyProgress(CopyObserver& observer, std::int64_t total);

    // Bytes of the current file written so far.
    void Written(std::int64_t bytes);
    // The current file is done, copied, kept or failed: its whole size counts.
    void EndFile(std::int64_t size);
    // The copy is over: the bar shows the end.
    void Finish();

  private:
    void Show(std::int64_t done);

    CopyObserver& m_observer;
    std::int64_t m_nTotal;
    std::int64_t m_nDone = 0;  // the files before the current one
    int m_nShown = 0;
};
