#include "engine/copy_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "core/source_walk.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_progress.h"
#include "engine/manifest_check.h"
#include "engine/overwrite_question.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/expanded_size.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/files.h"
#include "platform/kernel/lz.h"
#include "platform/kernel/target_folder.h"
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
                             m_options.strSource.c_str());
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
        m_outcome.bStopped = CopyLevel(m_options.strDest, *target, level) == CopyEnd::Stopped;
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

    void Tell(EntryReport report, EntryOutcome outcome, win::DWORD error = win::ERROR_SUCCESS,
              std::string detail = {}) {
        report.outcome = outcome;
        report.error = error;
        report.detail = std::move(detail);
        m_observer.EntryDone(report);
    }

    void Fail(EntryReport report, EntryOutcome outcome, win::DWORD error, std::string detail) {
        m_outcome.bFailed = true;
        Tell(std::move(report), outcome, error, std::move(detail));
    }

    // A link leading out of the delivery is named where the described messages have no place.
    void RefuseOutside(EntryReport report) {
        std::fprintf(stderr,
                     "Setup: '%s' was not copied: it is a link that leads outside the folder "
                     "that holds SETUP.INI\n",
                     ManifestPath(m_options.strSource, report.path).c_str());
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
                    if (CopyOneFile(target, level.Folder(), name, std::move(report), size) ==
                        CopyEnd::Stopped) {
                        fileStopped = true;
                    } else if (m_pProgress != nullptr) {
                        m_pProgress->EndFile(size);
                    }
                    break;
                }
            }
            // The flag that stopped a file is set just after the event, which this poll then
            // consumes; the stop holds even if it finds nothing.
            if (win::WaitForSingleObject(m_options.evCancel, 0) == win::WAIT_OBJECT_0 ||
                fileStopped) {
                return CopyEnd::Stopped;
            }
        }
        return CopyEnd::Finished;
    }

    CopyEnd CopySubfolder(win::TargetFolder& target, const win::SourceFolder& source,
                          const char* name, EntryReport report) {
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
                std::fprintf(stderr,
                             "Setup: '%s' was not copied: '%s' is a link of another user, which "
                             "Setup does not follow\n",
                             ManifestPath(m_options.strSource, report.path).c_str(),
                             refusedLink.c_str());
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
        const CopyEnd end = CopyLevel(subDestination, *subTarget, level);
        m_strFolder = manifestFolder;
        if (fchdir(source.Get()) != 0) {
            m_outcome.bFailed = true;
            return CopyEnd::Stopped;
        }
        return end;
    }

    // Stopped: a cancel stopped the copy within the file, whose target is left as it was.
    // size: the file's bytes for the bar, as it was opened.
    CopyEnd CopyOneFile(win::TargetFolder& folder, const win::SourceFolder& source,
                        const char* name, EntryReport report, std::int64_t& size) {
        m_observer.ShowFile(name, report.target);

        if (!FitsInAPath(report.target)) {
            Fail(std::move(report), EntryOutcome::Failed, win::ERROR_FILENAME_EXCED_RANGE,
                 "the target path is too long");
            return CopyEnd::Finished;
        }
        // A file the manifest does not vouch for is not asked about: it is never written.
        std::optional<win::ExpectedContent> expected;
        if (!m_manifest.Admit(report.path, expected)) {
            Fail(std::move(report), EntryOutcome::Refused, win::ERROR_SUCCESS,
                 m_manifest.LastProblem());
            return CopyEnd::Finished;
        }
        // Opened now: the question shows the file as it is, and the copy reads what it showed.
        struct stat st;
        int err = 0;
        const win::FileDescriptor in(source.OpenFile(name, st, err));
        if (in.IsOpen()) {
            size = std::int64_t(st.st_size);
        } else {
            if (err == EXDEV) {
                RefuseOutside(std::move(report));
            } else {
                Fail(std::move(report), EntryOutcome::Failed, OpenError(err), "cannot be read");
            }
            return CopyEnd::Finished;
        }
        // The one lookup of the target's name, which the copy then trusts.
        const win::TargetEntry existing = folder.Find(name);
        if (existing.exists && !m_outcome.bYesToAll) {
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
                return CopyEnd::Finished;
            }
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
            return CopyEnd::Finished;
        }
        // A file given up on a cancel is no failed copy.
        if (progress.bStopped) {
            Tell(std::move(report), EntryOutcome::GivenUp, error);
            return CopyEnd::Stopped;
        }
        if (expected && m_manifest.ReportFailed(report.path, error)) {
            Fail(std::move(report),
                 error == win::ERROR_CRC ? EntryOutcome::Refused : EntryOutcome::Failed, error,
                 m_manifest.LastProblem());
            return CopyEnd::Finished;
        }
        Fail(std::move(report), EntryOutcome::Failed, error, "cannot be copied");
        return CopyEnd::Finished;
    }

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
};

}  // namespace

CopyOutcome CopyTree(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress) {
    return TreeCopy(options, observer, progress).Run();
}

CopyOutcome CopyWithProgress(const CopyOptions& options, CopyObserver& observer) {
    // A cancel stops the measure too. It gives the bar's total only: the copy lists each folder
    // itself when it enters it.
    CopyProgress progress(observer, MeasureTree(options));
    const CopyOutcome outcome = CopyTree(options, observer, &progress);
    if (!outcome.bStopped) {
        progress.Finish();
    }
    return outcome;
}
