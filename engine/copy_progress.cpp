/*
 * Adds up the sizes of the source files the copy would take, then turns bytes done into bar
 * positions. The first level's files are summed directly, while its subfolders are shared among a
 * few threads that each walk down recursively. MeasuredTotal runs that sum in the background and
 * publishes it through one atomic, negative until the sum is ready. CopyProgress polls that atomic
 * at each step, or blocks on it in AwaitTotal, and from then on keeps its own copy of the total.
 */
#include "engine/copy_progress.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/source_walk.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"

namespace {

// Declared ahead because it and MeasureSub call each other, one pair of calls for each folder
// depth.
std::int64_t MeasureFolder(const SourceLevel& level, const std::string& target,
                           const win::FILE_ID* destination,
                           const std::atomic<win::BOOL>& cancelled);

// The files below the subfolder name of level, whose copy is below target; 0 for one the copy
// leaves out.
std::int64_t MeasureSub(const SourceLevel& level, const char* name, const std::string& target,
                        const win::FILE_ID* destination, const std::atomic<win::BOOL>& cancelled) {
    const std::string subTarget = TargetPath(target, name);
    win::DWORD error = win::ERROR_SUCCESS;
    std::optional<win::SourceFolder> sub = level.Folder().OpenSub(name, error);
    if (!sub || IsDestination(sub->Status(), destination) || !FitsInAPath(subTarget)) {
        return 0;
    }
    return MeasureFolder(SourceLevel(std::move(*sub)), subTarget, destination, cancelled);
}

// The files below a folder of the walk whose copy is target, left out what the copy leaves out.
std::int64_t MeasureFolder(const SourceLevel& level, const std::string& target,
                           const win::FILE_ID* destination,
                           const std::atomic<win::BOOL>& cancelled) {
    std::int64_t total = 0;
    for (const win::SourceEntry& entry : level.Entries()) {
        // A cancel ends the loop with a partial sum, which is returned like a full one.
        if (cancelled) {
            break;
        }
        const WalkStep step = StepFor(entry);
        if (step == WalkStep::File) {
            total += win::FileSizeOf(entry.data);
        } else if (step == WalkStep::Folder) {
            total += MeasureSub(level, entry.data.cFileName, target, destination, cancelled);
        }
    }
    return total;
}

// The threads that measure the first level's subfolders side by side: the measure reads every
// file's status before the first file is copied, so its time is all the copy's.
constexpr unsigned kMeasureThreads = 4;

}  // namespace

namespace {

// The measure of the tree below start, whose copy goes into destination.
std::int64_t MeasureFrom(win::SourceFolder start, const DestinationId& destination,
                         const CopyOptions& options) {
    // The names gathered below are pointers into this level's entries, so it has to outlive the
    // threads that read them.
    const SourceLevel level(std::move(start));
    std::int64_t files = 0;
    std::vector<const char*> folders;
    for (const win::SourceEntry& entry : level.Entries()) {
        if (options.bCancelled) {
            break;
        }
        const WalkStep step = StepFor(entry);
        if (step == WalkStep::File) {
            files += win::FileSizeOf(entry.data);
        } else if (step == WalkStep::Folder) {
            folders.push_back(entry.data.cFileName);
        }
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> total{files};
    const auto measure = [&] {
        // Each next++ gives an index to one thread only, so no subfolder counts twice, and a
        // thread that drew a small one simply takes another.
        for (std::size_t i = next++; i < folders.size() && !options.bCancelled; i = next++) {
            total += MeasureSub(level, folders[i], options.strDest, destination.Get(),
                                options.bCancelled);
        }
    };
    // The count includes the calling thread: with 8 hardware threads and 2 subfolders it is 2, and
    // the loop below starts one. hardware_concurrency may return 0, hence the floor of 1.
    const std::size_t helpers = std::min<std::size_t>(
        {kMeasureThreads, std::max(std::thread::hardware_concurrency(), 1u), folders.size()});
    {
        // Leaving this block joins the threads; total is complete only after that.
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < helpers; ++i) {
            threads.emplace_back(measure);
        }
        measure();
    }
    return total;
}

}  // namespace

std::int64_t MeasureTree(const CopyOptions& options) {
    const DestinationId destination(options.strDest);
    win::DWORD error = win::ERROR_SUCCESS;
    std::optional<win::SourceFolder> start = OpenWalkStart(options.pDelivery, ".", error);
    return start ? MeasureFrom(std::move(*start), destination, options) : 0;
}

MeasuredTotal::MeasuredTotal(const CopyOptions& options) {
    auto destination = std::make_shared<const DestinationId>(options.strDest);
    win::DWORD error = win::ERROR_SUCCESS;
    std::optional<win::SourceFolder> start = OpenWalkStart(options.pDelivery, ".", error);
    if (!start) {
        // No thread is started here, so Wait returns 0 at once.
        m_nTotal.store(0, std::memory_order_release);
        return;
    }
    // The thread keeps references to this object and to options: options must live until the
    // destructor has joined.
    m_thread = std::thread([this, &options, destination, start = std::move(*start)]() mutable {
        const std::int64_t total = MeasureFrom(std::move(start), *destination, options);
        {
            // Stored under the mutex so that a waiter that has just seen -1 cannot miss the
            // notification before it sleeps.
            const std::lock_guard lock(m_mutex);
            m_nTotal.store(total, std::memory_order_release);
        }
        m_done.notify_all();
    });
}

MeasuredTotal::~MeasuredTotal() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::int64_t MeasuredTotal::Wait() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return Peek() >= 0; });
    return Peek();
}

CopyProgress::CopyProgress(CopyObserver& observer, std::int64_t total)
    : m_observer(observer), m_nTotal(total) {
    m_observer.ShowPosition(0);
}

CopyProgress::CopyProgress(CopyObserver& observer, MeasuredTotal& total)
    : m_observer(observer), m_pMeasuring(&total) {
    m_observer.ShowPosition(0);
}

void CopyProgress::AwaitTotal() {
    if (m_pMeasuring != nullptr) {
        // The pointer is cleared before Show, which then uses this total and replays the last
        // bytes asked for.
        m_nTotal = m_pMeasuring->Wait();
        m_pMeasuring = nullptr;
        Show(m_nAsked);
    }
}

void CopyProgress::Written(std::int64_t bytes) {
    // bytes is a running count, not an increment, so m_nDone stays as it is until EndFile.
    Show(m_nDone + bytes);
}

void CopyProgress::EndFile(std::int64_t size) {
    m_nDone += size;
    Show(m_nDone);
}

void CopyProgress::Finish() {
    m_nShown = kProgressRange;
    m_observer.ShowPosition(kProgressRange);
}

void CopyProgress::Show(std::int64_t done) {
    // Kept even when the total is unknown, for AwaitTotal to show later.
    m_nAsked = done;
    if (m_pMeasuring != nullptr) {
        const std::int64_t total = m_pMeasuring->Peek();
        if (total < 0) {
            return;  // the bar waits for its total
        }
        m_nTotal = total;
        m_pMeasuring = nullptr;
    }
    int position = 0;
    if (m_nTotal > 0) {
        // Files may have grown or been added since the measure, so done can exceed the total.
        const std::int64_t doneHere = done < m_nTotal ? done : m_nTotal;
        // Multiplied first, as the integer division would otherwise give 0: 1000 of 3000 bytes
        // gives 333. A total of 0 leaves the bar at 0.
        position = static_cast<int>(doneHere * kProgressRange / m_nTotal);
    }
    // Only the end of the copy shows the end of the bar.
    if (position >= kProgressRange) {
        position = kProgressRange - 1;
    }
    if (position != m_nShown) {
        m_nShown = position;
        m_observer.ShowPosition(position);
    }
}
