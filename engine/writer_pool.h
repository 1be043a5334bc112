#pragma once
// The writers of the copy's file bytes: a few threads that copy or expand the files the worker
// hands them, each into an unnamed file of its target's folder, and name them in the order they
// were handed out, so that what a stopped copy leaves written is always the files before some
// point of the copy order. A writer opens a file the worker did not open itself. The worker
// keeps every decision and every message; it takes the results back one by one in the same
// order. At most a window of files is out at a time, so
// memory stays bounded whatever the tree.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/content_check.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/source_tree.h"
#include "platform/kernel/target_folder.h"
#include "platform/kernel/types.h"

struct WriteJob {
    win::FileDescriptor source;  // open for reading at its start, as the worker showed it
    struct stat st = {};         // its status when opened
    // Else the file for the writer to open: the folder lives until the job is taken back.
    const win::SourceFolder* pSourceFolder = nullptr;
    std::string strSourceName;
    win::TargetSlot target;
    bool bCompressed = false;                      // expand an SZDD source
    std::optional<win::ExpectedContent> expected;  // the bytes the manifest lists
};

enum class WriteStatus {
    Written,  // whole and named
    Failed,   // the system refused it; error holds why
    Stopped,  // a cancel or Stop gave it up: the target is as it was
};

struct WriteResult {
    WriteStatus status = WriteStatus::Written;
    win::DWORD error = 0;      // the last error of a failed file
    std::int64_t bytes = 0;    // the bytes written (the expanded ones of an SZDD file)
    bool bWithinCopy = false;  // stopped while its bytes were read, not before or at its turn
    bool bOpenFailed = false;  // the writer could not open the source (openError: the errno)
    int openError = 0;
    std::int64_t size = 0;  // the source's size when opened
};

// The writers a destination and a source are given, from the file systems statfs reports: one
// into FAT or through FUSE (a driver that writes one file at a time) or from an ISO 9660 or
// UDF disc (a drive that seeks between files read side by side), else min(4, cores).
int WritersFor(const std::string& hostDestination, const std::string& hostSource);

class WriterPool {
  public:
    // writers threads (at least 1); window: the most files out at a time. cancelled stops every
    // file within its copy and gives up every file not yet named but the file at hand (the
    // first whose turn to be named comes after it) when that one is whole.
    WriterPool(int writers, std::size_t window, const std::atomic<win::BOOL>& cancelled);
    // Gives up what is still out and joins the writers.
    ~WriterPool();
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;

    // True when a Submit must wait for a TakeOldest first. This and the calls below are made on
    // one thread, the caller's.
    bool Full() const;
    // Nothing handed out is waiting to be taken.
    bool Empty() const;
    void Submit(WriteJob job);
    // The result of the oldest file not yet taken, once it is done; nullopt when it is not done
    // within wait, or nothing is out. A wait for a batch lasts until the oldest batch files
    // are all done, so that the caller is woken once for them (or by a large file's progress).
    std::optional<WriteResult> TakeOldest(std::chrono::milliseconds wait, std::size_t batch = 1);
    // Gives up the files not yet named, as a cancel does.
    void Stop();
    // Source bytes read by the files not yet taken, for the bar.
    std::int64_t BytesInFlight() const { return m_nInFlight.load(std::memory_order_relaxed); }

  private:
    struct Slot;
    void Write();
    void Run(Slot& slot);
    void EndTurn(Slot& slot, std::unique_lock<std::mutex>& lock);
    void Finish(Slot& slot);
    void NamePass(std::unique_lock<std::mutex>& lock);
    bool Stopping() const;
    static void TurnOf(void* context, std::unique_ptr<win::AtomicFile> file);
    static win::DWORD Progress(std::int64_t total, std::int64_t done, void* data);

    const std::atomic<win::BOOL>& m_bCancelled;
    const std::size_t m_nWindow;
    std::atomic<bool> m_bStop{false};
    std::atomic<std::int64_t> m_nInFlight{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_work;             // a job to start, or the end
    std::condition_variable m_taken;            // the worker's: results, or progress
    std::condition_variable m_shown;            // the bar has shown a step, or a stop
    std::deque<std::unique_ptr<Slot>> m_slots;  // out, oldest first: m_slots[0] has m_nTaken
    std::uint64_t m_nTaken = 0;                 // tickets taken back by the worker
    std::uint64_t m_nStarted = 0;               // tickets a writer has begun
    std::uint64_t m_nNamed = 0;                 // tickets whose turn to be named has passed
    bool m_bClosing = false;
    bool m_bNaming = false;                     // a thread is naming the files whose turn has come
    int m_nIdle = 0;                            // writers asleep, waiting for a file
    std::uint64_t m_nDoneUpTo = 0;              // the first ticket not done: all before it are
    std::atomic<std::uint64_t> m_nDoneSeen{0};  // the same, for a look without the lock
    std::uint64_t m_nAwaited = 0;               // the ticket the worker waits to be done
    bool m_bWorkerWaits = false;
    std::atomic<std::uint64_t> m_nSubmitted{0};       // tickets handed out, seen without the lock
    std::atomic<std::uint64_t> m_nClaimed{0};         // tickets a writer has begun
    std::uint64_t m_nProgress = 0;                    // steps of large files' progress
    std::atomic<std::uint64_t> m_nProgressPosted{0};  // the same, for a look without the lock
    std::uint64_t m_nProgressSeen = 0;                // those a TakeOldest has returned after
    std::uint64_t m_nProgressShown = 0;               // those the worker has shown since
    bool m_bStopAtSet = false;                        // the naming has reached the point of a stop
    std::uint64_t m_nStopAt = 0;  // the file at hand then, named if it was whole
    std::vector<std::thread> m_writers;
};
