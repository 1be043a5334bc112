#include "engine/copy_progress.h"

#include <memory>
#include <string>

#include "core/directory_iterator.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_tree.h"
#include "engine/source_listing.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"

namespace {

// The files below a folder given relative to the current directory ("" for itself), whose
// copy is target, left out what the copy leaves out: folders whose names begin with a dot,
// names that are no single name, the destination folder inside the source tree, and folders
// whose target path would be too long. The folder's entries go into listed.
std::int64_t MeasureFolder(const std::string& folder, const std::string& target,
                           const win::FILE_ID* destination, const std::atomic<win::BOOL>& cancelled,
                           ListedFolder& listed) {
    std::int64_t total = 0;
    DirectoryIterator entries(folder + "*.*");
    const win::WIN32_FIND_DATA* entry = nullptr;
    while (!cancelled && (entry = entries.Next()) != nullptr) {
        const win::WIN32_FIND_DATA& data = *entry;
        ListedEntry& kept = listed.entries.emplace_back(data);
        const EntryRule rule = RuleFor(data);
        if (rule == EntryRule::File) {
            total += win::FileSizeOf(data);
        } else if (rule == EntryRule::Folder) {
            const std::string path = folder + data.cFileName;
            const std::string subTarget = TargetPath(target, data.cFileName);
            if (!IsDestination(path.c_str(), destination) && FitsInAPath(subTarget)) {
                kept.folder = std::make_unique<ListedFolder>();
                total +=
                    MeasureFolder(path + "\\", subTarget, destination, cancelled, *kept.folder);
            }
        }
    }
    listed.error = entries.Error();
    return total;
}

}  // namespace

std::int64_t MeasureTree(const CopyOptions& options) {
    ListedFolder listed;
    return MeasureTree(options, listed);
}

std::int64_t MeasureTree(const CopyOptions& options, ListedFolder& listed) {
    const DestinationId destination(options.strDest);
    return MeasureFolder("", options.strDest, destination.Get(), options.bCancelled, listed);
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

CopyOutcome CopyWithProgress(const CopyOptions& options, CopyObserver& observer) {
    // A cancel stops the measure too. Its listing serves the copy.
    ListedFolder listed;
    CopyProgress progress(observer, MeasureTree(options, listed));
    const CopyOutcome outcome = CopyTree(options, observer, &progress, &listed);
    if (!outcome.bStopped) {
        progress.Finish();
    }
    return outcome;
}
