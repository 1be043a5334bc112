#include "engine/copy_progress.h"

#include <optional>
#include <string>
#include <utility>

#include "core/source_walk.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"

namespace {

// The files below a folder of the walk whose copy is target, left out what the copy leaves out.
std::int64_t MeasureFolder(const SourceLevel& level, const std::string& target,
                           const win::FILE_ID* destination,
                           const std::atomic<win::BOOL>& cancelled) {
    std::int64_t total = 0;
    for (const win::SourceEntry& entry : level.Entries()) {
        if (cancelled) {
            break;
        }
        const WalkStep step = StepFor(entry);
        if (step == WalkStep::File) {
            total += win::FileSizeOf(entry.data);
            continue;
        }
        if (step != WalkStep::Folder) {
            continue;
        }
        const std::string subTarget = TargetPath(target, entry.data.cFileName);
        win::DWORD error = win::ERROR_SUCCESS;
        std::optional<win::SourceFolder> sub = level.Folder().OpenSub(entry.data.cFileName, error);
        if (sub && !IsDestination(sub->Status(), destination) && FitsInAPath(subTarget)) {
            total += MeasureFolder(SourceLevel(std::move(*sub)), subTarget, destination, cancelled);
        }
    }
    return total;
}

}  // namespace

std::int64_t MeasureTree(const CopyOptions& options) {
    const DestinationId destination(options.strDest);
    win::DWORD error = win::ERROR_SUCCESS;
    std::optional<win::SourceFolder> start = OpenWalkStart(options.pDelivery, ".", error);
    if (!start) {
        return 0;
    }
    return MeasureFolder(SourceLevel(std::move(*start)), options.strDest, destination.Get(),
                         options.bCancelled);
}

CopyProgress::CopyProgress(CopyObserver& observer, std::int64_t total)
    : m_observer(observer), m_nTotal(total) {
    m_observer.ShowPosition(0);
}

void CopyProgress::Written(std::int64_t bytes) {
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
    int position = 0;
    if (m_nTotal > 0) {
        const std::int64_t doneHere = done < m_nTotal ? done : m_nTotal;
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
