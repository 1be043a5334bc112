#include "engine/copy_tree.h"

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/directory_iterator.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_progress.h"
#include "engine/manifest_check.h"
#include "engine/overwrite_question.h"
#include "engine/path_queries.h"
#include "engine/source_listing.h"
#include "engine/writer_pool.h"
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

// The most files out with the writers at a time: enough to keep four of them busy behind a
// large file, few enough that what waits stays small.
constexpr std::size_t kWriterWindow = 64;

// The key under which a file out with the writers is known until it is taken back: its folder
// and its name without regard to ASCII case; every name beyond ASCII shares one key a folder,
// so that a lookup without regard to case never misses a file not yet named.
std::string PendingKey(const std::string& folder, const std::string& name) {
    std::string key = folder + '/';
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return folder + "/\x80";
        }
        key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key;
}

std::shared_ptr<const win::FileDescriptor> OpenCurrentFolder() {
    auto folder =
        std::make_shared<win::FileDescriptor>(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder->IsOpen() ? folder : nullptr;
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
        const int writers =
            m_options.nWriters != 0 ? m_options.nWriters : WritersFor(folder.Host(), ".");
        if (writers > 0) {
            m_pPool = std::make_unique<WriterPool>(writers, kWriterWindow, m_options.bCancelled);
        }
        m_outcome.bStopped = CopyLevel(m_options.strDest, folder, listed) == CopyEnd::Stopped;
        if (m_pPool) {
            // The final sync comes after the writers. A cancel's flag gives up what is still
            // out; the files handed out before its event are finished, as the file at hand is.
            const bool givenUp = !Drain();
            m_pPool.reset();
            if (givenUp && !m_outcome.bStopped) {
                // The poll after the entry given up, which consumes the event.
                win::WaitForSingleObject(m_options.evCancel, 0);
            }
            m_outcome.bStopped = m_outcome.bStopped || givenUp;
        }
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
        // The writers open this level's files relative to it, wherever the worker then is.
        const LevelSource source(m_pHere, m_pPool ? OpenCurrentFolder() : nullptr);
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
                    switch (CopyOneFile(destination, folder, data)) {
                        case FileEnd::Stopped:
                            fileStopped = true;
                            break;
                        case FileEnd::Done:
                            if (m_pProgress != nullptr) {
                                const std::int64_t size = win::FileSizeOf(data);
                                Later([this, size] { m_pProgress->EndFile(size); });
                            }
                            break;
                        case FileEnd::Writing:
                            break;
                    }
                    break;
            }
            // The flag that stopped a file is set just after the event, which this poll then
            // consumes; the stop holds even if it finds nothing.
            if (win::WaitForSingleObject(m_options.evCancel, 0) == win::WAIT_OBJECT_0 ||
                fileStopped || m_bGivenUp) {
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
        // A folder is made only once the files before it are written, so that a cancel leaves
        // nothing after the file at hand.
        if (!Drain()) {
            return CopyEnd::Stopped;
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

    // How one file's turn ended: done with on the worker, handed to the writers, or stopped
    // by a cancel within its copy, its target left as it was.
    enum class FileEnd { Done, Writing, Stopped };

    FileEnd CopyOneFile(const std::string& destination, win::TargetFolder& folder,
                        const win::WIN32_FIND_DATA& data) {
        bool copy = true;
        const std::string target = TargetPath(destination, data.cFileName);

        // Shown once the files before it are written, so that the label names the file at hand.
        Later([this, name = std::string(data.cFileName), target] {
            if (!m_bGivenUp) {
                m_observer.ShowFile(name, target);
            }
        });

        if (!FitsInAPath(target)) {
            m_outcome.bFailed = true;  // too long for a path: not copied
            return FileEnd::Done;
        }
        // A file the manifest does not vouch for is not asked about: it is never written. Its
        // line on standard error follows those of the files before it.
        const std::string path = ManifestPath(m_strFolder, data.cFileName);
        if (!m_manifest.Vouches(path) && !Drain()) {
            return FileEnd::Stopped;
        }
        std::optional<win::ExpectedContent> expected;
        if (!m_manifest.Admit(path, expected)) {
            m_outcome.bFailed = true;
            return FileEnd::Done;
        }
        // A file of the same name still out with the writers is named before the lookup.
        if (m_pPool && m_pendingNames.count(PendingKey(folder.Host(), data.cFileName)) != 0 &&
            !Drain()) {
            return FileEnd::Stopped;
        }
        // The one lookup of the target's name, which the copy then trusts.
        const win::TargetEntry existing = folder.Find(data.cFileName);
        if (existing.exists && !m_outcome.bYesToAll) {
            // The question comes with every file before it written, the bar showing them.
            if (!Drain()) {
                return FileEnd::Stopped;
            }
            copy = AskBeforeReplacing(data, target);
        }
        if (!copy) {
            return FileEnd::Done;
        }
        if (m_pPool && m_pHere) {
            Dispatch(data, folder, existing, path, std::move(expected));
            return FileEnd::Writing;
        }
        // Written here: after every file before it.
        if (!Drain()) {
            return FileEnd::Stopped;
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
        return end == CopyEnd::Stopped ? FileEnd::Stopped : FileEnd::Done;
    }

    // Hands the file's bytes to the writers; what becomes of it is told when it is taken back,
    // in copy order.
    void Dispatch(const win::WIN32_FIND_DATA& data, win::TargetFolder& folder,
                  const win::TargetEntry& existing, const std::string& path,
                  std::optional<win::ExpectedContent> expected) {
        // A full window is emptied by half at one wait, not by one file at each.
        if (m_pPool->Full()) {
            ReleaseOldest(true, kWriterWindow / 2);
            while (ReleaseOldest(false)) {
            }
        }
        std::string key = PendingKey(folder.Host(), data.cFileName);
        m_pendingNames.insert(key);
        const bool checked = expected.has_value();
        m_pPool->Submit({m_pHere, data.cFileName, win::SlotFor(folder, existing),
                         m_options.bCompressed, std::move(expected)});
        folder.NoteAdded(existing.name);
        const std::int64_t size = win::FileSizeOf(data);
        m_pending.push_back(
            {true, [this, size, path, checked, key = std::move(key)](const WriteResult* result) {
                 m_pendingNames.erase(m_pendingNames.find(key));
                 if (checked) {
                     m_manifest.ReportFailed(path, result->error);
                 }
                 if (result->status == WriteStatus::Stopped) {
                     m_bGivenUp = true;  // given up: the copy ends here
                     return;
                 }
                 if (result->status == WriteStatus::Failed) {
                     m_outcome.bFailed = true;
                 }
                 if (m_pProgress != nullptr) {
                     m_pProgress->EndFile(size);
                 }
             }});
        while (ReleaseOldest(false)) {
        }
        ShowBytesInFlight();
    }

    // What the copy does for an entry once every file handed out before it is taken back.
    void Later(std::function<void()> step) {
        if (m_pending.empty()) {
            step();
            return;
        }
        m_pending.push_back({false, [step = std::move(step)](const WriteResult*) { step(); }});
    }

    // Takes back the oldest entry, waiting for its file when asked; false when there is none,
    // or its file is still out and no wait was asked.
    bool ReleaseOldest(bool wait, std::size_t batch = 1) {
        if (m_pending.empty()) {
            return false;
        }
        std::optional<WriteResult> result;
        if (m_pending.front().bWriting) {
            while (
                !(result = m_pPool->TakeOldest(std::chrono::milliseconds(wait ? 20 : 0), batch))) {
                if (!wait) {
                    return false;
                }
                ShowBytesInFlight();
            }
        }
        const std::function<void(const WriteResult*)> release =
            std::move(m_pending.front().release);
        m_pending.pop_front();
        release(result ? &*result : nullptr);
        return true;
    }

    // Takes back everything handed out; false when a file was given up on a cancel.
    bool Drain() {
        while (ReleaseOldest(true, kWriterWindow)) {
        }
        ShowBytesInFlight();
        return !m_bGivenUp;
    }

    // Nothing read after a confirmed cancel counts: a writer sees the flag only at its next
    // piece.
    void ShowBytesInFlight() {
        if (m_pProgress != nullptr && m_pPool && !m_options.bCancelled) {
            m_pProgress->Written(m_pPool->BytesInFlight());
        }
    }

    // The source folder a level's files are opened in by the writers, for the level's time.
    class LevelSource {
      public:
        LevelSource(std::shared_ptr<const win::FileDescriptor>& current,
                    std::shared_ptr<const win::FileDescriptor> level)
            : m_current(current), m_outer(std::exchange(current, std::move(level))) {}
        ~LevelSource() { m_current = std::move(m_outer); }
        LevelSource(const LevelSource&) = delete;
        LevelSource& operator=(const LevelSource&) = delete;

      private:
        std::shared_ptr<const win::FileDescriptor>& m_current;
        std::shared_ptr<const win::FileDescriptor> m_outer;
    };

    // An entry handed out, or one that follows such an entry, until it is taken back.
    struct Pending {
        bool bWriting;  // its file is out with the writers
        std::function<void(const WriteResult*)> release;
    };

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
    std::unique_ptr<WriterPool> m_pPool;  // none: every file is written on the worker
    std::shared_ptr<const win::FileDescriptor> m_pHere;  // the level's source folder
    std::deque<Pending> m_pending;                       // oldest first
    std::unordered_multiset<std::string> m_pendingNames;
    bool m_bGivenUp = false;  // a writer gave a file up on a cancel: the copy ends there
};

}  // namespace

CopyOutcome CopyTree(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress,
                     const ListedFolder* listed) {
    return TreeCopy(options, observer, progress).Run(listed);
}
