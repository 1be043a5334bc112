#include "engine/copy_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/source_walk.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_progress.h"
#include "engine/manifest_check.h"
#include "engine/overwrite_question.h"
#include "engine/writer_pool.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/expanded_size.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/files.h"
#include "platform/kernel/lz.h"
#include "platform/kernel/target_folder.h"
#include "platform/kernel/terminal_text.h"
#include "platform/kernel/times.h"

namespace {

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

win::FILETIME WriteTimeOf(const struct stat& st) {
    return win::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

win::DWORD OpenError(int err) {
    return err == 0        ? win::ERROR_ACCESS_DENIED
           : err == ENOENT ? win::ERROR_FILE_NOT_FOUND
                           : win::ErrorFromErrno(err);
}

// The destination the copy writes: the folder held, when the caller opened it.
DestinationId DestinationOf(const CopyOptions& options) {
    struct stat st;
    if (options.pDestination != nullptr && options.pDestination->IsOpen() &&
        fstat(options.pDestination->Descriptor()->Get(), &st) == 0) {
        return DestinationId(win::FILE_ID{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
    }
    return DestinationId(options.strDest);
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

// One run of the copy: its policy, whom it tells, and what it has come to so far.
class TreeCopy {
  public:
    TreeCopy(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress)
        : m_options(options),
          m_observer(observer),
          m_pProgress(progress),
          m_destination(DestinationOf(options)),
          m_manifest(options.pManifest, options.strSource) {
        m_outcome.bYesToAll = options.bYesToAll;
    }

    CopyOutcome Run() {
        std::unique_ptr<win::TargetFolder> opened;
        win::TargetFolder* target = m_options.pDestination;
        if (target == nullptr) {
            opened = std::make_unique<win::TargetFolder>(m_options.strDest);
            target = opened.get();
        }
        win::DWORD error = win::ERROR_SUCCESS;
        bool outside = false;
        std::optional<win::SourceFolder> start =
            OpenWalkStart(m_options.pDelivery, ".", error, &outside);
        if (!start) {
            if (outside) {
                std::fprintf(stderr,
                             "Setup: '%s' was not copied: it leads outside the folder that holds "
                             "SETUP.INI\n",
                             win::TerminalText(m_options.strSource).c_str());
            }
            Fail(FolderReport("", m_options.strDest),
                 outside ? EntryOutcome::LinkOutside : EntryOutcome::Failed, error,
                 outside ? "the source folder lies outside the delivery" : "cannot be opened");
            return m_outcome;
        }
        if (m_options.bCancelled) {
            m_outcome.bStopped = true;  // a level stops before it lists anything
            return m_outcome;
        }
        // Each file's status is read when it is opened, not by the listing.
        const SourceLevel level(std::move(*start), false);
        if (!level.Listed()) {
            Fail(FolderReport("", m_options.strDest), EntryOutcome::Failed, level.Error(),
                 "cannot be listed");
            return m_outcome;
        }
        const int writers =
            m_options.nWriters != 0 ? m_options.nWriters : WritersFor(target->Host(), ".");
        if (writers > 0) {
            m_pPool = std::make_unique<WriterPool>(writers, kWriterWindow, m_options.bCancelled);
        }
        m_outcome.bStopped = CopyLevel(m_options.strDest, *target, level) == CopyEnd::Stopped;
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
        if (!m_outcome.bStopped) {
            for (const std::string& path : m_manifest.Missing()) {
                Fail(MakeReport(path, "", false), EntryOutcome::Failed, win::ERROR_FILE_NOT_FOUND,
                     "listed in SETUP.SUM but missing from the source folder");
            }
        }
        return m_outcome;
    }

  private:
    static EntryReport MakeReport(const std::string& path, const std::string& target, bool folder) {
        EntryReport report;
        report.path = path;
        report.target = target;
        report.folder = folder;
        return report;
    }
    static EntryReport FolderReport(const std::string& path, const std::string& target) {
        return MakeReport(path, target, true);
    }

    void TellNow(EntryReport report, EntryOutcome outcome, win::DWORD error = win::ERROR_SUCCESS,
                 std::string detail = {}) {
        report.outcome = outcome;
        report.error = error;
        report.detail = std::move(detail);
        m_observer.EntryDone(report);
    }

    // Told in copy order: after every file handed out before the entry.
    void Tell(EntryReport report, EntryOutcome outcome, win::DWORD error = win::ERROR_SUCCESS,
              std::string detail = {}) {
        Later([this, report = std::move(report), outcome, error,
               detail = std::move(detail)]() mutable {
            if (!m_bGivenUp) {
                TellNow(std::move(report), outcome, error, std::move(detail));
            }
        });
    }

    void Fail(EntryReport report, EntryOutcome outcome, win::DWORD error, std::string detail) {
        m_outcome.bFailed = true;
        Tell(std::move(report), outcome, error, std::move(detail));
    }

    // A link leading out of the delivery is named where the described messages have no place,
    // after the files before it.
    void RefuseOutside(EntryReport report) {
        Drain();
        std::fprintf(stderr,
                     "Setup: '%s' was not copied: it is a link that leads outside the folder "
                     "that holds SETUP.INI\n",
                     win::TerminalText(ManifestPath(m_options.strSource, report.path)).c_str());
        Fail(std::move(report), EntryOutcome::LinkOutside, win::ERROR_ACCESS_DENIED,
             "a link that leads outside the delivery");
    }

    // destination is target's Windows path; level the source folder, listed.
    CopyEnd CopyLevel(const std::string& destination, win::TargetFolder& target,
                      const SourceLevel& level) {
        if (m_options.bCancelled) {
            return CopyEnd::Stopped;
        }
        bool fileStopped = false;
        for (const win::SourceEntry& entry : level.Entries()) {
            const char* name = entry.data.cFileName;
            EntryReport report =
                MakeReport(ManifestPath(m_strFolder, name), TargetPath(destination, name),
                           (entry.data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0);
            switch (StepFor(entry)) {
                case WalkStep::LeftBehind:
                    Tell(std::move(report), EntryOutcome::LeftBehind);
                    break;
                case WalkStep::Refused:
                    Fail(std::move(report), EntryOutcome::Failed, win::ERROR_INVALID_NAME,
                         "the name would lead out of the folder");
                    break;
                case WalkStep::LinkOutside:
                    RefuseOutside(std::move(report));
                    break;
                case WalkStep::Folder:
                    if (CopySubfolder(target, level.Folder(), name, std::move(report)) ==
                        CopyEnd::Stopped) {
                        return CopyEnd::Stopped;
                    }
                    break;
                case WalkStep::File: {
                    std::int64_t size = win::FileSizeOf(entry.data);
                    switch (CopyOneFile(target, level.Folder(), name, std::move(report), size)) {
                        case FileEnd::Stopped:
                            fileStopped = true;
                            break;
                        case FileEnd::Done:
                            if (m_pProgress != nullptr) {
                                Later([this, size] { m_pProgress->EndFile(size); });
                            }
                            break;
                        case FileEnd::Writing:
                            break;
                    }
                    break;
                }
            }
            // The flag that stopped a file is set just after the event, which this poll then
            // consumes; the stop holds even if it finds nothing.
            if (win::WaitForSingleObject(m_options.evCancel, 0) == win::WAIT_OBJECT_0 ||
                fileStopped || m_bGivenUp) {
                return CopyEnd::Stopped;
            }
        }
        return CopyEnd::Finished;
    }

    CopyEnd CopySubfolder(win::TargetFolder& target, const win::SourceFolder& source,
                          const char* name, EntryReport report) {
        // A folder is made only once the files before it are written, so that a cancel leaves
        // nothing after the file at hand.
        if (!Drain()) {
            return CopyEnd::Stopped;
        }
        win::DWORD error = win::ERROR_SUCCESS;
        bool outside = false;
        std::optional<win::SourceFolder> sub = source.OpenSub(name, error, &outside);
        if (outside) {
            RefuseOutside(std::move(report));
            return CopyEnd::Finished;
        }
        if (sub && IsDestination(sub->Status(), m_destination.Get())) {
            Tell(std::move(report), EntryOutcome::LeftBehind, win::ERROR_SUCCESS,
                 "the destination folder");
            return CopyEnd::Finished;
        }
        const std::string subDestination = report.target;
        if (!FitsInAPath(subDestination)) {
            // Too long for a path: nothing below it is copied.
            Fail(std::move(report), EntryOutcome::Failed, win::ERROR_FILENAME_EXCED_RANGE,
                 "the target path is too long");
            return CopyEnd::Finished;
        }
        bool created = false;
        std::string refusedLink;
        win::DWORD targetError = win::ERROR_SUCCESS;
        // Made even for a source folder that cannot be entered, as a path's creation would.
        const std::unique_ptr<win::TargetFolder> subTarget =
            target.OpenSubfolder(name, targetError, created, refusedLink);
        if (!sub) {
            // The nested level must list the subfolder, nothing else.
            Fail(std::move(report), EntryOutcome::Failed, error, "cannot be opened");
            return CopyEnd::Finished;
        }
        if (!subTarget) {
            if (!refusedLink.empty()) {
                std::fprintf(
                    stderr,
                    "Setup: '%s' was not copied: '%s' is a link of another user, which "
                    "Setup does not follow\n",
                    win::TerminalText(ManifestPath(m_options.strSource, report.path)).c_str(),
                    win::TerminalText(refusedLink).c_str());
            }
            Fail(std::move(report), EntryOutcome::Failed, targetError,
                 refusedLink.empty() ? "the target folder cannot be created"
                                     : "the target folder is a link of another user");
            return CopyEnd::Finished;
        }
        if (m_options.bCancelled) {
            return CopyEnd::Stopped;
        }
        // Listed now, as the copy enters it: what was added since the measure is copied too.
        const SourceLevel level(std::move(*sub), false);
        if (!level.Listed()) {
            Fail(std::move(report), EntryOutcome::Failed, level.Error(), "cannot be listed");
            return CopyEnd::Finished;
        }
        // The current directory follows the copy, as the question's callers expect.
        if (fchdir(level.Folder().Get()) != 0) {
            Fail(std::move(report), EntryOutcome::Failed, win::ErrorFromErrno(errno),
                 "cannot be entered");
            return CopyEnd::Finished;
        }
        Tell(report, EntryOutcome::Copied, win::ERROR_SUCCESS, created ? "" : "already there");
        const std::string manifestFolder = std::exchange(m_strFolder, report.path);
        CopyEnd end = CopyLevel(subDestination, *subTarget, level);
        // The writers open the level's files in it: they are done before it closes.
        if (!Drain()) {
            end = CopyEnd::Stopped;
        }
        m_strFolder = manifestFolder;
        if (fchdir(source.Get()) != 0) {
            m_outcome.bFailed = true;
            return CopyEnd::Stopped;
        }
        return end;
    }

    // How one file's turn ended: done with on the worker, handed to the writers, or stopped
    // by a cancel within its copy, its target left as it was.
    enum class FileEnd { Done, Writing, Stopped };

    // size: the file's bytes for the bar, as it was opened.
    FileEnd CopyOneFile(win::TargetFolder& folder, const win::SourceFolder& source,
                        const char* name, EntryReport report, std::int64_t& size) {
        // Shown once the files before it are written, so that the label names the file at hand.
        Later([this, label = std::string(name), target = report.target] {
            if (!m_bGivenUp) {
                m_observer.ShowFile(label, target);
            }
        });

        if (!FitsInAPath(report.target)) {
            Fail(std::move(report), EntryOutcome::Failed, win::ERROR_FILENAME_EXCED_RANGE,
                 "the target path is too long");
            return FileEnd::Done;
        }
        // A file the manifest does not vouch for is not asked about: it is never written. Its
        // line on standard error follows those of the files before it.
        if (!m_manifest.Vouches(report.path) && !Drain()) {
            return FileEnd::Stopped;
        }
        std::optional<win::ExpectedContent> expected;
        if (!m_manifest.Admit(report.path, expected)) {
            Fail(std::move(report), EntryOutcome::Refused, win::ERROR_SUCCESS,
                 m_manifest.LastProblem());
            return FileEnd::Done;
        }
        // A file of the same name still out with the writers is named before the lookup.
        if (m_pPool && m_pendingNames.count(PendingKey(folder.Host(), name)) != 0 && !Drain()) {
            return FileEnd::Stopped;
        }
        // The one lookup of the target's name, which the copy then trusts.
        const win::TargetEntry existing = folder.Find(name);
        const bool ask = existing.exists && !m_outcome.bYesToAll;
        // A file asked about by no question is opened by its writer, so that the source's
        // opens overlap as its reads do.
        if (m_pPool && !ask) {
            Dispatch(folder, &source, name, win::FileDescriptor(), {}, existing, std::move(report),
                     std::move(expected), size);
            return FileEnd::Writing;
        }
        // Opened now: the question shows the file as it is, and the copy reads what it showed.
        struct stat st;
        int err = 0;
        win::FileDescriptor in(source.OpenFile(name, st, err));
        if (in.IsOpen()) {
            size = std::int64_t(st.st_size);
        } else {
            if (err == EXDEV) {
                RefuseOutside(std::move(report));
            } else {
                Fail(std::move(report), EntryOutcome::Failed, OpenError(err), "cannot be read");
            }
            return FileEnd::Done;
        }
        if (ask) {
            // The question comes with every file before it written, the bar showing them.
            if (!Drain()) {
                return FileEnd::Stopped;
            }
            if (m_pProgress != nullptr) {
                m_pProgress->AwaitTotal();
            }
            const DialogResult answer = AskBeforeReplacing(folder, existing, in.Get(), name);
            if (answer != DialogResult::Ok) {
                // Only a given OK replaces a file; a question that could not be shown is no
                // consent.
                if (answer == DialogResult::NotShown) {
                    Fail(std::move(report), EntryOutcome::Failed, win::ERROR_NOT_READY,
                         "the question could not be shown");
                } else {
                    Tell(std::move(report), EntryOutcome::Kept);
                }
                return FileEnd::Done;
            }
        }
        if (m_pPool) {
            Dispatch(folder, nullptr, name, std::move(in), st, existing, std::move(report),
                     std::move(expected), size);
            return FileEnd::Writing;
        }
        std::optional<win::ContentCheck> check;
        if (expected) {
            check.emplace(*expected);
        }
        win::SetLastError(win::ERROR_SUCCESS);  // only this file's failure is told
        FileCopyProgress progress{m_pProgress, m_options.bCancelled};
        std::int64_t written = 0;
        bool copied = false;
        if (m_options.bCompressed) {
            // The bar counts source bytes: those read here, which for an SZDD file are fewer
            // than those written.
            const win::LONG result =
                win::LZCopyOpenFile(in.Get(), st, folder, existing, ReportWritten, &progress);
            copied = result >= 0;
            written = copied ? result : 0;
        } else {
            copied = win::CopyOpenFile(in.Get(), st, folder, existing, ReportWritten, &progress,
                                       written) != win::FALSE;
        }
        const win::DWORD error = win::GetLastError();
        if (copied) {
            report.bytes = written;
            Tell(std::move(report),
                 existing.exists ? EntryOutcome::Replaced : EntryOutcome::Copied);
            return FileEnd::Done;
        }
        // A file given up on a cancel is no failed copy.
        if (progress.bStopped) {
            Tell(std::move(report), EntryOutcome::GivenUp, error);
            return FileEnd::Stopped;
        }
        if (expected && m_manifest.ReportFailed(report.path, error)) {
            Fail(std::move(report),
                 error == win::ERROR_CRC ? EntryOutcome::Refused : EntryOutcome::Failed, error,
                 m_manifest.LastProblem());
            return FileEnd::Done;
        }
        Fail(std::move(report), EntryOutcome::Failed, error, "cannot be copied");
        return FileEnd::Done;
    }

    // Hands the file's bytes to the writers; what became of it is told when it is taken back,
    // in copy order.
    // source and name: the file for its writer to open, when in is not open.
    void Dispatch(win::TargetFolder& folder, const win::SourceFolder* source, const char* name,
                  win::FileDescriptor in, const struct stat& st, const win::TargetEntry& existing,
                  EntryReport report, std::optional<win::ExpectedContent> expected,
                  std::int64_t size) {
        // A full window is emptied by half at one wait, not by one file at each.
        if (m_pPool->Full()) {
            ReleaseOldest(true, kWriterWindow / 2);
            while (ReleaseOldest(false)) {
            }
        }
        std::string key = PendingKey(folder.Host(), existing.name);
        m_pendingNames.insert(key);
        const bool checked = expected.has_value();
        WriteJob job;
        job.source = std::move(in);
        job.st = st;
        job.pSourceFolder = source;
        job.strSourceName = name;
        job.target = win::SlotFor(folder, existing);
        job.bCompressed = m_options.bCompressed;
        job.expected = std::move(expected);
        m_pPool->Submit(std::move(job));
        folder.NoteAdded(existing.name);
        m_pending.push_back(
            {true, [this, size, checked, replaced = existing.exists, key = std::move(key),
                    report = std::move(report)](const WriteResult* result) mutable {
                 Taken(*result, std::move(report), size, checked, replaced);
                 m_pendingNames.erase(m_pendingNames.find(key));
             }});
        while (ReleaseOldest(false)) {
        }
        ShowBytesInFlight();
    }

    // What became of a file the writers had, told in its place.
    void Taken(const WriteResult& result, EntryReport report, std::int64_t size, bool checked,
               bool replaced) {
        if (m_bGivenUp) {
            return;  // after the file given up nothing is told
        }
        if (result.bOpenFailed) {
            m_outcome.bFailed = true;
            if (result.openError == EXDEV) {
                std::fprintf(stderr,
                             "Setup: '%s' was not copied: it is a link that leads outside the "
                             "folder that holds SETUP.INI\n",
                             ManifestPath(m_options.strSource, report.path).c_str());
                TellNow(std::move(report), EntryOutcome::LinkOutside, win::ERROR_ACCESS_DENIED,
                        "a link that leads outside the delivery");
            } else {
                TellNow(std::move(report), EntryOutcome::Failed, OpenError(result.openError),
                        "cannot be read");
            }
            if (m_pProgress != nullptr) {
                m_pProgress->EndFile(size);
            }
            return;
        }
        size = result.size;
        switch (result.status) {
            case WriteStatus::Written:
                if (m_bGivenUp) {
                    return;
                }
                report.bytes = result.bytes;
                TellNow(std::move(report),
                        replaced ? EntryOutcome::Replaced : EntryOutcome::Copied);
                break;
            case WriteStatus::Stopped:
                // A file given up within its copy is no failed copy; the copy ends there, and
                // nothing after it is told, as nothing after it would have been reached.
                if (!m_bGivenUp && result.bWithinCopy) {
                    TellNow(std::move(report), EntryOutcome::GivenUp, result.error);
                }
                m_bGivenUp = true;
                return;
            case WriteStatus::Failed:
                if (m_bGivenUp) {
                    return;
                }
                m_outcome.bFailed = true;
                if (checked && m_manifest.ReportFailed(report.path, result.error)) {
                    TellNow(std::move(report),
                            result.error == win::ERROR_CRC ? EntryOutcome::Refused
                                                           : EntryOutcome::Failed,
                            result.error, m_manifest.LastProblem());
                } else {
                    TellNow(std::move(report), EntryOutcome::Failed, result.error,
                            "cannot be copied");
                }
                break;
        }
        if (m_pProgress != nullptr) {
            m_pProgress->EndFile(size);
        }
    }

    // What the copy does for an entry once every file handed out before it is taken back.
    void Later(std::function<void()> step) {
        if (m_pending.empty()) {
            step();
            return;
        }
        m_pending.push_back({false, [step = std::move(step)](const WriteResult*) { step(); }});
    }

    // Takes back the oldest entry, waiting for its file when asked (for the oldest batch files
    // at once); false when there is none, or its file is still out and no wait was asked.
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

    // An entry handed out, or one that follows such an entry, until it is taken back.
    struct Pending {
        bool bWriting;  // its file is out with the writers
        std::function<void(const WriteResult*)> release;
    };

    // The sizes and dates as they are at the moment of asking.
    DialogResult AskBeforeReplacing(win::TargetFolder& folder, const win::TargetEntry& existing,
                                    int source, const char* name) {
        struct stat there = existing.st;
        if (S_ISLNK(there.st_mode) &&
            fstatat(folder.Descriptor()->Get(), existing.name.c_str(), &there, 0) != 0) {
            there = {};
        }
        struct stat here {};
        fstat(source, &here);
        OverwriteQuestion question;
        question.strFileName = name;
        // The first pair sits under "replace the existing file", the second under "with this one".
        question.nSize1 = S_ISREG(there.st_mode) ? std::int64_t(there.st_size) : 0;
        // What will be written: in compressed mode the expanded size, so that equal files show
        // equal sizes.
        const std::int64_t size = std::int64_t(here.st_size);
        question.nSize2 =
            m_options.bCompressed ? win::ExpandedSizeOf(source, size).value_or(size) : size;
        question.ftTime1 = there.st_mode != 0 ? WriteTimeOf(there) : win::FILETIME{};
        question.ftTime2 = WriteTimeOf(here);
        const OverwriteAnswer answer = m_observer.AskOverwrite(question);
        if (answer.result == DialogResult::Ok && answer.bYesToAll) {
            m_outcome.bYesToAll = true;
        }
        return answer.result;
    }

    const CopyOptions& m_options;
    CopyObserver& m_observer;
    CopyProgress* m_pProgress;
    const DestinationId m_destination;
    ManifestCheck m_manifest;
    std::string m_strFolder;  // the level's path below the source folder, for the manifest
    CopyOutcome m_outcome;
    std::unique_ptr<WriterPool> m_pPool;  // none: every file is written on the worker
    std::deque<Pending> m_pending;        // oldest first
    std::unordered_multiset<std::string> m_pendingNames;
    bool m_bGivenUp = false;  // a writer gave a file up on a cancel: the copy ends there
};

}  // namespace

CopyOutcome CopyTree(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress) {
    return TreeCopy(options, observer, progress).Run();
}

CopyOutcome CopyWithProgress(const CopyOptions& options, CopyObserver& observer) {
    // A cancel stops the measure too. It gives the bar's total only: the copy lists each folder
    // itself when it enters it, and begins while the measure runs beside it.
    MeasuredTotal total(options);
    CopyProgress progress(observer, total);
    const CopyOutcome outcome = CopyTree(options, observer, &progress);
    if (!outcome.bStopped) {
        progress.Finish();
    }
    return outcome;
}
