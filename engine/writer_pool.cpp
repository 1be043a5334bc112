#include "engine/writer_pool.h"

#include <fcntl.h>
#include <sys/statfs.h>

#include <algorithm>
#include <utility>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/lz.h"

namespace {

// The magic numbers of statfs for the file systems whose type decides the writers.
constexpr long kIso9660 = 0x9660;
constexpr long kUdf = 0x15013346;
constexpr long kMsdos = 0x4d44;
constexpr long kExfat = 0x2011BAB0;
constexpr long kFuse = 0x65735546;

// A large file wakes the worker for the bar every this many bytes, as the copy's routine is
// told of them.
constexpr std::int64_t kProgressStep = std::int64_t{1} << 20;
constexpr std::chrono::milliseconds kShownWait{50};
// About 20 microseconds of looking for the next file before a writer sleeps.
constexpr int kLooksBeforeSleep = 2000;
constexpr std::uint64_t kFilesToWake = 4;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

long FileSystemOf(const std::string& path) {
    struct statfs fs;
    return statfs(path.c_str(), &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
}

}  // namespace

int WritersFor(const std::string& hostDestination, const std::string& hostSource) {
    const long source = FileSystemOf(hostSource);
    const long destination = FileSystemOf(hostDestination);
    // An optical drive seeks between files read side by side; a FAT driver and a FUSE daemon
    // write one file at a time, and gain nothing from more writers than that.
    if (source == kIso9660 || source == kUdf || destination == kMsdos || destination == kExfat ||
        destination == kFuse) {
        return 1;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

struct WriterPool::Slot {
    WriterPool* pPool = nullptr;
    std::uint64_t ticket = 0;
    WriteJob job;
    WriteResult result;
    std::int64_t counted = 0;                 // bytes added to m_nInFlight
    std::int64_t shown = 0;                   // bytes when the worker was last woken for the bar
    bool bStopped = false;                    // given up within the copy or at its turn
    std::unique_ptr<win::AtomicFile> pWhole;  // whole, on its writer until its turn ends
    // Under m_mutex: the naming of the file in its turn.
    std::unique_ptr<win::AtomicFile> pFile;  // whole, handed over to be named
    bool bReady = false;                     // it was handed over
    bool bEnded = false;                     // its copy has returned
    bool bPassed = false;  // its turn has passed: named, given up or never to be named
    win::DWORD nameResult = win::ERROR_SUCCESS;
    bool bDone = false;  // its result can be taken
};

WriterPool::WriterPool(int writers, std::size_t window, const std::atomic<win::BOOL>& cancelled)
    : m_bCancelled(cancelled), m_nWindow(std::max<std::size_t>(window, 1)) {
    const int count = std::max(writers, 1);
    m_writers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        m_writers.emplace_back([this] { Write(); });
    }
}

WriterPool::~WriterPool() {
    Stop();
    {
        const std::lock_guard lock(m_mutex);
        m_bClosing = true;
    }
    m_work.notify_all();
    for (std::thread& writer : m_writers) {
        writer.join();
    }
}

// Only the caller's thread changes the list of files out (the writers change what is in them),
// so it reads the list's size without the lock.
bool WriterPool::Full() const {
    return m_slots.size() >= m_nWindow;
}

bool WriterPool::Empty() const {
    return m_slots.empty();
}

void WriterPool::Submit(WriteJob job) {
    auto slot = std::make_unique<Slot>();
    slot->pPool = this;
    slot->job = std::move(job);
    bool idle = false;
    {
        const std::lock_guard lock(m_mutex);
        slot->ticket = m_nTaken + m_slots.size();
        m_slots.push_back(std::move(slot));
        m_nSubmitted.store(m_nTaken + m_slots.size(), std::memory_order_release);
        // A writer at work takes the next file when it is done; a sleeping one is woken once a
        // few files wait, so that the worker pays a wake-up for several, not for each.
        idle = m_nIdle > 0 && m_nTaken + m_slots.size() - m_nStarted >= kFilesToWake;
    }
    if (idle) {
        m_work.notify_one();
    }
}

std::optional<WriteResult> WriterPool::TakeOldest(std::chrono::milliseconds wait,
                                                  std::size_t batch) {
    // A look without a wait at a file not done takes no lock: the caller looks after every file
    // it hands out. What it reads here only it changes, but for the files done.
    if (wait.count() == 0 && m_nProgressShown == m_nProgressSeen &&
        m_nProgressPosted.load(std::memory_order_acquire) == m_nProgressSeen &&
        m_nDoneSeen.load(std::memory_order_acquire) == m_nTaken) {
        return std::nullopt;
    }
    std::unique_lock lock(m_mutex);
    // The caller has shown what the last return woke it for.
    if (m_nProgressShown != m_nProgressSeen) {
        m_nProgressShown = m_nProgressSeen;
        m_shown.notify_all();
    }
    if (m_slots.empty()) {
        return std::nullopt;
    }
    // A large file's progress ends the wait too, so that the bar follows it. A look without a
    // wait makes no call; a wait for a batch wakes the caller once, not once a file.
    // Before the caller waits, every file handed out has a writer.
    if (wait.count() > 0 && m_nIdle > 0 && m_nStarted < m_nTaken + m_slots.size()) {
        m_work.notify_all();
    }
    if (wait.count() > 0 && m_nDoneUpTo == m_nTaken) {
        m_nAwaited = m_nTaken + std::clamp<std::size_t>(batch, 1, m_slots.size()) - 1;
        m_bWorkerWaits = true;
        m_taken.wait_for(lock, wait, [this] {
            return m_nDoneUpTo > m_nAwaited || m_nProgressSeen != m_nProgress;
        });
        m_bWorkerWaits = false;
    }
    m_nProgressSeen = m_nProgress;
    if (m_nDoneUpTo == m_nTaken) {
        return std::nullopt;
    }
    const std::unique_ptr<Slot> slot = std::move(m_slots.front());
    m_slots.pop_front();
    ++m_nTaken;
    m_nInFlight.fetch_sub(slot->counted, std::memory_order_relaxed);
    return slot->result;
}

void WriterPool::Stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_bStop.store(true);
    }
    m_shown.notify_all();
}

bool WriterPool::Stopping() const {
    return m_bStop.load() || m_bCancelled;
}

void WriterPool::Write() {
    Slot* done = nullptr;  // the file this writer has just copied, to end its turn
    for (;;) {
        Slot* slot = nullptr;
        {
            // One lock a file: the end of the last file's turn and the claim of the next.
            std::unique_lock lock(m_mutex);
            if (done != nullptr) {
                EndTurn(*done, lock);
                done = nullptr;
            }
            if (!m_bClosing && m_nStarted == m_nTaken + m_slots.size()) {
                lock.unlock();
                // The worker hands files out a few microseconds apart: a short look before
                // sleeping spares it a wake-up of this thread for each.
                for (int look = 0;
                     look < kLooksBeforeSleep && m_nSubmitted.load(std::memory_order_acquire) ==
                                                     m_nClaimed.load(std::memory_order_relaxed);
                     ++look) {
                    CpuRelax();
                }
                lock.lock();
                if (!m_bClosing && m_nStarted == m_nTaken + m_slots.size()) {
                    ++m_nIdle;
                    m_work.wait(lock, [this] {
                        return m_bClosing || m_nStarted < m_nTaken + m_slots.size();
                    });
                    --m_nIdle;
                }
            }
            if (m_nStarted == m_nTaken + m_slots.size()) {
                return;  // closing, and nothing left to start
            }
            slot = m_slots[m_nStarted - m_nTaken].get();
            ++m_nStarted;
            m_nClaimed.store(m_nStarted, std::memory_order_relaxed);
        }
        Run(*slot);
        done = slot;
    }
}

void WriterPool::Run(Slot& slot) {
    WriteResult& result = slot.result;
    if (Stopping()) {
        slot.bStopped = true;
        result.status = WriteStatus::Stopped;
        result.error = win::ERROR_REQUEST_ABORTED;
        return;
    }
    WriteJob& job = slot.job;
    if (!job.source.IsOpen() && job.pSourceFolder != nullptr) {
        int err = 0;
        job.source =
            win::FileDescriptor(job.pSourceFolder->OpenFile(job.strSourceName, job.st, err));
        if (!job.source.IsOpen()) {
            result.status = WriteStatus::Failed;
            result.bOpenFailed = true;
            result.openError = err;
            return;
        }
    }
    result.size = std::int64_t(job.st.st_size);
    std::optional<win::ContentCheck> check;
    if (job.expected) {
        check.emplace(*job.expected);
    }
    const win::CommitTurn turn(TurnOf, &slot);
    win::SetLastError(win::ERROR_SUCCESS);  // only this file's failure is told
    std::int64_t written = 0;
    bool ok = false;
    if (job.bCompressed) {
        const win::LONG expanded =
            win::LZCopyOpenFileInto(job.source.Get(), job.st, job.target, Progress, &slot);
        ok = expanded >= 0;
        written = ok ? expanded : 0;
    } else {
        ok = win::CopyOpenFileInto(job.source.Get(), job.st, job.target, Progress, &slot,
                                   written) != win::FALSE;
    }
    result.error = win::GetLastError();
    result.bytes = written;
    // The source is closed here, on the writer, with the file done.
    slot.job.source = win::FileDescriptor();
    result.status = ok              ? WriteStatus::Written
                    : slot.bStopped ? WriteStatus::Stopped
                                    : WriteStatus::Failed;
}

// Kept by the writer until its turn ends: one lock then both hands it over and claims the next.
void WriterPool::TurnOf(void* context, std::unique_ptr<win::AtomicFile> file) {
    static_cast<Slot*>(context)->pWhole = std::move(file);
}

// Under m_mutex: the file's copy has returned, whole (and then to be named in its turn) or not.
void WriterPool::EndTurn(Slot& slot, std::unique_lock<std::mutex>& lock) {
    slot.bEnded = true;
    if (slot.pWhole) {
        slot.pFile = std::move(slot.pWhole);
        slot.bReady = true;
    }
    NamePass(lock);  // names it in its turn, or goes over one never to be named
}

// Under m_mutex, once the file's copy has returned and its turn has passed: its result.
void WriterPool::Finish(Slot& slot) {
    WriteResult& result = slot.result;
    if (slot.bReady && slot.nameResult == win::ERROR_REQUEST_ABORTED) {
        slot.bStopped = true;
        result.status = WriteStatus::Stopped;
        result.error = slot.nameResult;
    } else if (slot.bReady && slot.nameResult != win::ERROR_SUCCESS) {
        result.status = WriteStatus::Failed;
        result.error = slot.nameResult;
    }
    slot.bDone = true;
    while (m_nDoneUpTo < m_nTaken + m_slots.size() && m_slots[m_nDoneUpTo - m_nTaken]->bDone) {
        ++m_nDoneUpTo;
    }
    m_nDoneSeen.store(m_nDoneUpTo, std::memory_order_release);
    if (m_bWorkerWaits && m_nDoneUpTo > m_nAwaited) {
        m_taken.notify_one();
    }
}

// Names every file whose turn has come, on this thread, so that no writer waits for the file
// before its own; one thread at a time runs it.
void WriterPool::NamePass(std::unique_lock<std::mutex>& lock) {
    if (m_bNaming) {
        return;  // the thread at it takes up whatever became ready meanwhile
    }
    m_bNaming = true;
    while (m_nNamed < m_nTaken + m_slots.size()) {
        Slot& slot = *m_slots[m_nNamed - m_nTaken];
        if (slot.bReady) {
            bool name = true;
            if (Stopping()) {
                // The first whole file whose turn comes after a stop is the file at hand, and
                // is named; none after it is.
                if (!m_bStopAtSet) {
                    m_bStopAtSet = true;
                    m_nStopAt = slot.ticket;
                }
                name = slot.ticket == m_nStopAt;
            }
            std::unique_ptr<win::AtomicFile> file = std::move(slot.pFile);
            lock.unlock();
            // Dropped unnamed, a file given up takes its temporary file along.
            const win::DWORD result = name ? file->Name() : win::ERROR_REQUEST_ABORTED;
            file.reset();
            lock.lock();
            slot.nameResult = result;
            slot.bPassed = true;
            if (slot.bEnded) {
                Finish(slot);
            }
        } else if (slot.bEnded) {
            // A file given up is the point of the stop: none after it is named.
            if (slot.bStopped && !m_bStopAtSet) {
                m_bStopAtSet = true;
                m_nStopAt = slot.ticket;
            }
            slot.bPassed = true;
            Finish(slot);
        } else {
            break;
        }
        ++m_nNamed;
    }
    m_bNaming = false;
}

win::DWORD WriterPool::Progress(std::int64_t total, std::int64_t done, void* data) {
    auto& slot = *static_cast<Slot*>(data);
    WriterPool& pool = *slot.pPool;
    pool.m_nInFlight.fetch_add(done - slot.counted, std::memory_order_relaxed);
    slot.counted = done;
    if (done - slot.shown >= kProgressStep) {
        slot.shown = done;
        std::unique_lock lock(pool.m_mutex);
        const std::uint64_t step = ++pool.m_nProgress;
        pool.m_nProgressPosted.store(step, std::memory_order_release);
        if (pool.m_bWorkerWaits) {
            pool.m_taken.notify_one();
        }
        // The file at hand waits until the bar shows its step, as a copy on the worker would,
        // so that a cancel the bar's position brings stops it there; never long, since the
        // worker is never held while files are out.
        if (pool.m_slots.front().get() == &slot) {
            pool.m_shown.wait_for(lock, kShownWait,
                                  [&] { return pool.m_nProgressShown >= step || pool.Stopping(); });
        }
    }
    // A file read whole costs nothing more to name: only an unfinished one stops here.
    if (pool.Stopping() && done < total) {
        slot.bStopped = true;
        slot.result.bWithinCopy = true;
        return win::PROGRESS_CANCEL;
    }
    return win::PROGRESS_CONTINUE;
}
