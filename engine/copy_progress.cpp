#include "engine/copy_progress.h"

#include <string>

#include "core/directory_iterator.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_tree.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"

namespace {

// The files below a folder given relative to the current directory ("" for itself), whose
// copy is strTarget, left out what the copy leaves out: folders whose names begin with a dot,
// names that are no single name, the destination folder inside the source tree, and folders
// whose target path would be too long.
std::int64_t MeasureFolder(const std::string& strFolder, const std::string& strTarget,
                           const win::FILE_ID* destination,
                           const std::atomic<win::BOOL>& bCancelled) {
    std::int64_t nTotal = 0;
    DirectoryIterator entries(strFolder + "*.*");
    const win::WIN32_FIND_DATA* entry = nullptr;
    while (!bCancelled && (entry = entries.Next()) != nullptr) {
        const win::WIN32_FIND_DATA& data = *entry;
        const std::string strPath = strFolder + data.cFileName;
        const EntryRule rule = RuleFor(data);
        if (rule == EntryRule::File) {
            nTotal += win::FileSizeOf(data);
        } else if (rule == EntryRule::Folder && !IsDestination(strPath.c_str(), destination)) {
            const std::string strSubTarget = TargetPath(strTarget, data.cFileName);
            if (FitsInAPath(strSubTarget)) {
                nTotal += MeasureFolder(strPath + "\\", strSubTarget, destination, bCancelled);
            }
        }
    }
    return nTotal;
}

}  // namespace

std::int64_t MeasureTree(const CopyOptions& options) {
    const DestinationId destination(options.strDest);
    return MeasureFolder("", options.strDest, destination.Get(), options.bCancelled);
}

CopyProgress::CopyProgress(CopyObserver& observer, std::int64_t nTotal)
    : m_observer(observer), m_nTotal(nTotal) {
    m_observer.ShowPosition(0);
}

void CopyProgress::Written(std::int64_t nBytes) {
    Show(m_nDone + nBytes);
}

void CopyProgress::EndFile(std::int64_t nSize) {
    m_nDone += nSize;
    Show(m_nDone);
}

void CopyProgress::Finish() {
    m_nShown = kProgressRange;
    m_observer.ShowPosition(kProgressRange);
}

void CopyProgress::Show(std::int64_t nDone) {
    int nPosition = 0;
    if (m_nTotal > 0) {
        const std::int64_t nDoneHere = nDone < m_nTotal ? nDone : m_nTotal;
        nPosition = static_cast<int>(nDoneHere * kProgressRange / m_nTotal);
    }
    // Only the end of the copy shows the end of the bar.
    if (nPosition >= kProgressRange) {
        nPosition = kProgressRange - 1;
    }
    if (nPosition != m_nShown) {
        m_nShown = nPosition;
        m_observer.ShowPosition(nPosition);
    }
}

CopyOutcome CopyWithProgress(const CopyOptions& options, CopyObserver& observer) {
    // A cancel stops the measure too.
    CopyProgress progress(observer, MeasureTree(options));
    const CopyOutcome outcome = CopyTree(options, observer, &progress);
    if (!outcome.bStopped) {
        progress.Finish();
    }
    return outcome;
}
