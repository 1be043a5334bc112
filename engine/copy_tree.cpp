#include "engine/copy_tree.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/directory_iterator.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_progress.h"
#include "engine/manifest_check.h"
#include "engine/overwrite_question.h"
#include "engine/path_queries.h"
#include "engine/source_listing.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/expanded_size.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"
#include "platform/kernel/lz.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/target_folder.h"

namespace {

// The entries of one level: those that the measure kept, else the directory search's own.
class LevelEntries {
  public:
    explicit LevelEntries(const ListedFolder* listed) : m_pListed(listed) {
        if (m_pListed == nullptr) {
            m_search.emplace("*.*");
        }
    }

    const win::WIN32_FIND_DATA* Next() {
        if (m_pListed == nullptr) {
            return m_search->Next();
        }
        if (m_nNext >= m_pListed->entries.size()) {
            m_pCurrent = nullptr;
            return nullptr;
        }
        m_pCurrent = &m_pListed->entries[m_nNext++];
        m_pCurrent->Fill(m_data);
        return &m_data;
    }
    // The kept listing of the folder that Next just gave, if the measure entered it.
    const ListedFolder* Subfolder() const {
        return m_pCurrent != nullptr ? m_pCurrent->folder.get() : nullptr;
    }
    bool HasError() const {
        return m_pListed != nullptr ? m_pListed->error != win::ERROR_SUCCESS : m_search->HasError();
    }

  private:
    const ListedFolder* m_pListed;
    std::optional<DirectoryIterator> m_search;
    std::size_t m_nNext = 0;
    const ListedEntry* m_pCurrent = nullptr;
    win::WIN32_FIND_DATA m_data;
};

std::string CurrentDirectory() {
    std::string folder(win::MAX_PATH, '\0');
    win::DWORD length =
        win::GetCurrentDirectory(static_cast<win::DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
        folder.resize(length);
        length = win::GetCurrentDirectory(static_cast<win::DWORD>(folder.size()), folder.data());
    }
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

// How a level ended. Stopped is carried to every enclosing level: the cancel event is consumed
// by the poll that sees it, so the levels above learn of it only from here.
enum class CopyEnd { Finished, Stopped };

// What the progress routine of one file's copy needs: the bar, when there is one, and the cancel
// flag, which stops the copy within a large file. The event is left to the poll after the entry.
struct FileCopyProgress {
    CopyProgress* pProgress;
    const std::atomic<win::BOOL>& bCancelled;
    bool bStopped = false;  // the routine asked the copy to stop
};

win::DWORD ReportWritten(std::int64_t total, std::int64_t written, void* data) {
    auto& file = *static_cast<FileCopyProgress*>(data);
    if (file.pProgress != nullptr) {
        file.pProgress->Written(written);
    }
    // A file read whole costs nothing more to commit: only an unfinished one is given up.
    if (file.bCancelled && written < total) {
        file.bStopped = true;
        return win::PROGRESS_CANCEL;
    }
    return win::PROGRESS_CONTINUE;
}

// One run of the copy: its policy, whom it tells, and what it has come to so far.
class TreeCopy {
  public:
    TreeCopy(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress)
        : m_options(options),
          m_observer(observer),
          m_pProgress(progress),
          m_destination(options.strDest),
          m_manifest(options.pManifest, options.strSource) {
        m_outcome.bYesToAll = options.bYesToAll;
    }

    CopyOutcome Run(const ListedFolder* listed) {
        win::TargetFolder folder(m_options.strDest);
        m_outcome.bStopped = CopyLevel(m_options.strDest, folder, listed) == CopyEnd::Stopped;
        if (!m_outcome.bStopped && m_manifest.ReportMissing()) {
            m_outcome.bFailed = true;
        }
        return m_outcome;
    }

  private:
    // destination is folder's Windows path; listed, when given, the level's kept listing.
    CopyEnd CopyLevel(const std::string& destination, win::TargetFolder& folder,
                      const ListedFolder* listed) {
        if (m_options.bCancelled) {
            return CopyEnd::Stopped;
        }
        LevelEntries entries(listed);
        bool fileStopped = false;
        while (const win::WIN32_FIND_DATA* entry = entries.Next()) {
            const win::WIN32_FIND_DATA& data = *entry;
            switch (RuleFor(data)) {
                case EntryRule::LeftBehind:
                    break;
                case EntryRule::Refused:
                    m_outcome.bFailed = true;
                    break;
                case EntryRule::Folder:
                    if (CopySubfolder(destination, data.cFileName, entries.Subfolder()) ==
                        CopyEnd::Stopped) {
                        return CopyEnd::Stopped;
                    }
                    break;
                case EntryRule::File:
                    if (CopyOneFile(destination, folder, data) == CopyEnd::Stopped) {
                        fileStopped = true;
                    } else if (m_pProgress != nullptr) {
                        m_pProgress->EndFile(win::FileSizeOf(data));
                    }
                    break;
            }
            // The flag that stopped a file is set just after the event, which this poll then
            // consumes; the stop holds even if it finds nothing.
            if (win::WaitForSingleObject(m_options.evCancel, 0) == win::WAIT_OBJECT_0 ||
                fileStopped) {
                return CopyEnd::Stopped;
            }
        }
        if (entries.HasError()) {
            m_outcome.bFailed = true;  // a folder that cannot be listed is not copied
        }
        return CopyEnd::Finished;
    }

    CopyEnd CopySubfolder(const std::string& destination, const char* name,
                          const ListedFolder* listed) {
        if (IsDestination(name, m_destination.Get())) {
            return CopyEnd::Finished;
        }
        const std::string subDestination = TargetPath(destination, name);
        if (!FitsInAPath(subDestination)) {
            m_outcome.bFailed = true;  // too long for a path: nothing below it is copied
            return CopyEnd::Finished;
        }
        win::CreateDirectory(subDestination.c_str(), nullptr);
        win::TargetFolder folder(subDestination);

        const std::string here = CurrentDirectory();
        if (!win::SetCurrentDirectory(name)) {
            m_outcome.bFailed = true;  // the nested level must list the subfolder, nothing else
            return CopyEnd::Finished;
        }
        const std::string manifestFolder =
            std::exchange(m_strFolder, ManifestPath(m_strFolder, name));
        const CopyEnd end = CopyLevel(subDestination, folder, listed);
        m_strFolder = manifestFolder;
        win::SetCurrentDirectory("..");
        // Through a linked folder ".." may lead elsewhere; the level goes on where it was.
        if (!here.empty() && CurrentDirectory() != here &&
            !win::SetCurrentDirectory(here.c_str())) {
            m_outcome.bFailed = true;
            return CopyEnd::Stopped;
        }
        return end;
    }

    // Stopped: a cancel stopped the copy within the file, whose target is left as it was.
    CopyEnd CopyOneFile(const std::string& destination, win::TargetFolder& folder,
                        const win::WIN32_FIND_DATA& data) {
        bool copy = true;
        const std::string target = TargetPath(destination, data.cFileName);

        m_observer.ShowFile(data.cFileName, target);

        if (!FitsInAPath(target)) {
            m_outcome.bFailed = true;  // too long for a path: not copied
            return CopyEnd::Finished;
        }
        // A file the manifest does not vouch for is not asked about: it is never written.
        const std::string path = ManifestPath(m_strFolder, data.cFileName);
        std::optional<win::ExpectedContent> expected;
        if (!m_manifest.Admit(path, expected)) {
            m_outcome.bFailed = true;
            return CopyEnd::Finished;
        }
        // The one lookup of the target's name, which the copy then trusts.
        const win::TargetEntry existing = folder.Find(data.cFileName);
        if (existing.exists && !m_outcome.bYesToAll) {
            copy = AskBeforeReplacing(data, target);
        }
        if (!copy) {
            return CopyEnd::Finished;
        }
        std::optional<win::ContentCheck> check;
        if (expected) {
            check.emplace(*expected);
            win::SetLastError(win::ERROR_SUCCESS);  // only this file's failure is told
        }
        const CopyEnd end = m_options.bCompressed ? CopyCompressed(data.cFileName, folder, existing)
                                                  : CopyPlain(data.cFileName, folder, existing);
        if (expected) {
            m_manifest.ReportFailed(path, win::GetLastError());
        }
        return end;
    }

    // False: keep the existing target.
    bool AskBeforeReplacing(const win::WIN32_FIND_DATA& data, const std::string& target) {
        OverwriteQuestion question;
        question.strFileName = data.cFileName;
        // The first pair sits under "replace the existing file", the second under "with this one".
        question.nSize1 = QueryFileSize(target.c_str());
        // What will be written: in compressed mode the expanded size, so that equal files show
        // equal sizes.
        question.nSize2 =
            m_options.bCompressed
                ? win::ExpandedFileSize(data.cFileName).value_or(win::FileSizeOf(data))
                : win::FileSizeOf(data);
        question.ftTime1 = QueryFileWriteTime(target.c_str());
        question.ftTime2 = data.ftLastWriteTime;
        const OverwriteAnswer answer = m_observer.AskOverwrite(question);
        if (answer.result != DialogResult::Ok) {
            // Only a given OK replaces a file; a question that could not be shown is no consent.
            if (answer.result == DialogResult::NotShown) {
                m_outcome.bFailed = true;
            }
            return false;
        }
        if (answer.bYesToAll) {
            m_outcome.bYesToAll = true;
        }
        return true;
    }

    CopyEnd CopyPlain(const char* name, win::TargetFolder& folder, const win::TargetEntry& target) {
        FileCopyProgress file{m_pProgress, m_options.bCancelled};
        if (!win::CopyListedFile(name, folder, target, ReportWritten, &file)) {
            // A file given up on a cancel is no failed copy.
            if (file.bStopped) {
                return CopyEnd::Stopped;
            }
            m_outcome.bFailed = true;
            return CopyEnd::Finished;
        }
        return CopyEnd::Finished;
    }

    CopyEnd CopyCompressed(const char* name, win::TargetFolder& folder,
                           const win::TargetEntry& target) {
        FileCopyProgress file{m_pProgress, m_options.bCancelled};
        // The bar counts source bytes: those read here, which for an SZDD file are fewer than
        // those written.
        const win::LONG result = win::LZCopyListedFile(name, folder, target, ReportWritten, &file);
        if (result < 0 && file.bStopped) {
            return CopyEnd::Stopped;
        }
        if (result < 0) {
            m_outcome.bFailed = true;
        }
        return CopyEnd::Finished;
    }

    const CopyOptions& m_options;
    CopyObserver& m_observer;
    CopyProgress* m_pProgress;
    const DestinationId m_destination;
    ManifestCheck m_manifest;
    std::string m_strFolder;  // the level's path below the source folder, for the manifest
    CopyOutcome m_outcome;
};

}  // namespace

CopyOutcome CopyTree(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress,
                     const ListedFolder* listed) {
    return TreeCopy(options, observer, progress).Run(listed);
}
