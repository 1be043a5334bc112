#include "engine/copy_progress.h"

#include <string>

#include "core/directory_iterator.h"
#include "core/state.h"
#include "core/tree_rules.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"

namespace {

// The files below a folder given relative to the current directory ("" for itself), whose
// copy is strTarget, left out what the copy leaves out: folders whose names begin with a dot,
// names that are no single name, the destination folder inside the source tree, and folders
// whose target path would be too long.
std::int64_t MeasureFolder(const std::string& strFolder, const std::string& strTarget,
                           const win::FILE_ID* destination) {
    std::int64_t nTotal = 0;
    DirectoryIterator entries(strFolder + "*.*");
    const win::WIN32_FIND_DATA* entry = nullptr;
    while (!g_bCancelled && (entry = entries.Next()) != nullptr) {
        const win::WIN32_FIND_DATA& data = *entry;
        const std::string strPath = strFolder + data.cFileName;
        const EntryRule rule = RuleFor(data);
        if (rule == EntryRule::File) {
            nTotal += win::FileSizeOf(data);
        } else if (rule == EntryRule::Folder && !IsDestination(strPath.c_str(), destination)) {
            const std::string strSubTarget = TargetPath(strTarget, data.cFileName);
            if (FitsInAPath(strSubTarget)) {
                nTotal += MeasureFolder(strPath + "\\", strSubTarget, destination);
            }
        }
    }
    return nTotal;
}

}  // namespace

std::int64_t MeasureTree(const std::string& strDest) {
    const DestinationId destination(strDest);
    return MeasureFolder("", strDest, destination.Get());
}

CopyProgress::CopyProgress(win::HWND hBar, std::int64_t nTotal) : m_hBar(hBar), m_nTotal(nTotal) {
    win::SendMessage(m_hBar, win::PBM_SETRANGE32, 0, kProgressRange);
    win::PostMessage(m_hBar, win::PBM_SETPOS, 0, 0);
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
    win::PostMessage(m_hBar, win::PBM_SETPOS, kProgressRange, 0);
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
        win::PostMessage(m_hBar, win::PBM_SETPOS, static_cast<win::WPARAM>(nPosition), 0);
    }
}
