#pragma once
// How far the copy has come, in bytes of the source tree, shown by the progress dialog's bar.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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

// MeasureTree on a thread of its own, so that the copy need not wait for it: the tree's top is
// opened here, before the copy moves the current directory. Destroyed, it waits for the thread
// (a cancel stops it early).
class MeasuredTotal {
  public:
    explicit MeasuredTotal(const CopyOptions& options);
    ~MeasuredTotal();
    MeasuredTotal(const MeasuredTotal&) = delete;
    MeasuredTotal& operator=(const MeasuredTotal&) = delete;

    // The total once the measure is done, else -1.
    std::int64_t Peek() const { return m_nTotal.load(std::memory_order_acquire); }
    // The total, waited for.
    std::int64_t Wait();

  private:
    std::atomic<std::int64_t> m_nTotal{-1};
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_thread;
};

// Moves the bar by the bytes written. The bar shows the end only after Finish; positions are
// told only when they change, so a copy of many small files tells about kProgressRange of them.
class CopyProgress {
  public:
    // Tells position 0.
    CopyProgress(CopyObserver& observer, std::int64_t total);
    // The same with a total still being measured: the bar moves once it is known.
    CopyProgress(CopyObserver& observer, MeasuredTotal& total);

    // Bytes of the current file written so far.
    void Written(std::int64_t bytes);
    // The current file is done, copied, kept or failed: its whole size counts.
    void EndFile(std::int64_t size);
    // The copy is over: the bar shows the end.
    void Finish();
    // Waits for the total still measured and shows where the copy is: before a question, so
    // that the bar shows the files before it.
    void AwaitTotal();

  private:
    void Show(std::int64_t done);

    CopyObserver& m_observer;
    MeasuredTotal* m_pMeasuring = nullptr;  // until the total is known
    std::int64_t m_nTotal = 0;
    std::int64_t m_nAsked = 0;  // the bytes done at the last Show
    std::int64_t m_nDone = 0;   // the files before the current one
    int m_nShown = 0;
};
