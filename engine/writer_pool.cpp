#include "engine/writer_pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/kernel/atomic_file.h"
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
    std::int64_t counted = 0;  // bytes added to m_nInFlight
    std::int64_t shown = 0;    // bytes when the worker was last woken for the bar
    bool bStopped = false;     // given up within the copy or at its turn
    bool bDone = false;        // under m_mutex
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

bool WriterPool::Full() const {
    const std::lock_guard lock(m_mutex);
    return m_slots.size() >= m_nWindow;
}

bool WriterPool::Empty() const {
    const std::lock_guard lock(m_mutex);
    return m_slots.empty();
}

void WriterPool::Submit(WriteJob job) {
    auto slot = std::make_unique<Slot>();
    slot->pPool = this;
    slot->job = std::move(job);
    {
        const std::lock_guard lock(m_mutex);
        slot->ticket = m_nTaken + m_slots.size();
        m_slots.push_back(std::move(slot));
    }
    m_work.notify_one();
}

std::optional<WriteResult> WriterPool::TakeOldest(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    // The caller has shown what the last return woke it for.
    if (m_nProgressShown != m_nProgressSeen) {
        m_nProgressShown = m_nProgressSeen;
        m_done.notify_all();
    }
    if (m_slots.empty()) {
        return std::nullopt;
    }
    // A large file's progress ends the wait too, so that the bar follows it.
    m_done.wait_for(lock, wait,
                    [this] { return m_slots.front()->bDone || m_nProgressSeen != m_nProgress; });
    m_nProgressSeen = m_nProgress;
    if (!m_slots.front()->bDone) {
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
        // Under the lock, so that a writer waiting for its turn cannot miss it.
        const std::lock_guard lock(m_mutex);
        m_bStop.store(true);
    }
    m_done.notify_all();
}

bool WriterPool::Stopping() const {
    return m_bStop.load() || m_bCancelled;
}

void WriterPool::Write() {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock,
                        [this] { return m_bClosing || m_nStarted < m_nTaken + m_slots.size(); });
            if (m_nStarted == m_nTaken + m_slots.size()) {
                return;  // closing, and nothing left to start
            }
            slot = m_slots[m_nStarted - m_nTaken].get();
            ++m_nStarted;
        }
        Run(*slot);
        EndTurn(*slot);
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
    const WriteJob& job = slot.job;
    std::optional<win::ContentCheck> check;
    if (job.expected) {
        check.emplace(*job.expected);
    }
    const win::CommitTurn turn(TurnOf, &slot);
    win::SetLastError(win::ERROR_SUCCESS);  // only this file's failure is told
    const int source = job.sourceFolder ? job.sourceFolder->Get() : AT_FDCWD;
    const bool ok =
        job.bCompressed
            ? win::LZCopyInto(source, job.sourceName.c_str(), job.target, Progress, &slot) >= 0
            : win::CopyFileInto(source, job.sourceName.c_str(), job.target, Progress, &slot) !=
                  win::FALSE;
    result.error = win::GetLastError();
    result.bytes = slot.counted;
    result.status = ok              ? WriteStatus::Written
                    : slot.bStopped ? WriteStatus::Stopped
                                    : WriteStatus::Failed;
}

bool WriterPool::TurnOf(void* context) {
    auto& slot = *static_cast<Slot*>(context);
    if (!slot.pPool->WaitForTurn(slot.ticket)) {
        slot.bStopped = true;
        return false;
    }
    return true;
}

bool WriterPool::WaitForTurn(std::uint64_t ticket) {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_nNamed == ticket; });
    if (!Stopping()) {
        return true;
    }
    // The first whole file whose turn comes after a stop is the file at hand, and is named;
    // none after it is, so the named files stay those before one point of the order.
    if (!m_bStopAtSet) {
        m_bStopAtSet = true;
        m_nStopAt = ticket;
    }
    return ticket == m_nStopAt;
}

void WriterPool::EndTurn(Slot& slot) {
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_nNamed == slot.ticket; });
        // A file given up is the point of the stop: none after it is named.
        if (slot.bStopped && !m_bStopAtSet) {
            m_bStopAtSet = true;
            m_nStopAt = slot.ticket;
        }
        m_nNamed = slot.ticket + 1;
        slot.bDone = true;
    }
    m_done.notify_all();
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
        pool.m_done.notify_all();
        // The file at hand waits until the bar shows its step, as a copy on the worker would,
        // so that a cancel the bar's position brings stops it there; never long, since the
        // worker is never held while files are out.
        if (pool.m_slots.front().get() == &slot) {
            pool.m_done.wait_for(lock, kShownWait,
                                 [&] { return pool.m_nProgressShown >= step || pool.Stopping(); });
        }
    }
    // A file read whole costs nothing more to name: only an unfinished one stops here.
    if (pool.Stopping() && done < total) {
        slot.bStopped = true;
        return win::PROGRESS_CANCEL;
    }
    return win::PROGRESS_CONTINUE;
}
