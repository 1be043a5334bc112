/*
 * Copies a tree, or the part of it that is to be compressed in SZDD form, into a staging folder
 * that is renamed to the target at the end. CompressTree runs the stages in order: Prepare checks
 * both folders, MakeStaging creates the place to write, Planner turns the tree into a flat list of
 * jobs, and the Run functions carry them out in that order. They share one CompressResult, which
 * collects errors, notes and counts. Most failures cost one entry and the run goes on; a full disk
 * or a failed settings update removes the staging folder.
 */
#include "tool/compress_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/settings_findings.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/szdd_encode.h"
#include "tool/delivery_files.h"
#include "tool/findings.h"
#include "tool/ini_update.h"
#include "tool/size_limit.h"
#include "tool/tree_walk.h"

namespace {

namespace fs = std::filesystem;

// One step of the run, carried out in list order. For a link that is made again, st is the link's
// own status; for files and folders it is entry.target. nSize is the size seen while planning and
// stays 0 for folders and links.
struct Job {
    std::string strSource;  // host paths
    std::string strTarget;
    bool bFolder = false;
    bool bFolderEnd = false;  // the second job of a folder: its mode and time, after its contents
    bool bLink = false;       // a symbolic link, made again with the same target
    bool bCompress = false;
    std::uint64_t nSize = 0;
    struct stat st {};
};

// A full disk may show in the Windows error code or in errno, so either is enough. Callers that
// have only errno pass 0 as the code.
bool IsDiskFull(win::DWORD code, int err) {
    return code == win::ERROR_DISK_FULL || code == win::ERROR_HANDLE_DISK_FULL || err == ENOSPC;
}

// errno gives the readable text when it is set; otherwise the code is shown as a number, so code 5
// with err 0 gives "error 5".
std::string ErrorText(win::DWORD code, int err) {
    if (IsDiskFull(code, err)) {
        return "the disk is full";
    }
    return err != 0 ? std::strerror(err) : "error " + std::to_string(code);
}

// Plans only: it fills the job list and writes nothing to disk. The result is held by reference
// and must outlive the planner.
class Planner {
  public:
    Planner(const struct stat& compressRoot, CompressResult& result)
        : m_compressRoot(compressRoot), m_result(result) {}

    // Every entry below hostSource, folders before what they hold.
    void Walk(const std::string& hostSource, const std::string& hostTarget, bool compress,
              std::vector<Job>& jobs) {
        std::vector<TreeEntry> entries;
        // An unreadable folder costs only its contents: its own two jobs are added by the caller's
        // loop, so it comes out empty in the target, with the error recorded.
        if (!ListFolder(hostSource, entries)) {
            m_result.errors.push_back(hostSource + ": cannot read the folder");
            return;
        }
        for (const TreeEntry& entry : entries) {
            const std::string target = hostTarget + "/" + entry.strName;
            const struct stat& st = entry.target;
            // The source folder is recognised by device and inode rather than by its path, so it
            // is found whatever name or link leads to it.
            const bool root = entry.bFolder && st.st_dev == m_compressRoot.st_dev &&
                              st.st_ino == m_compressRoot.st_ino;
            if (entry.bLink && !compress && !root) {
                // Beside the source folder a link is made again, so that a link the publisher
                // put there stays one. Below it the link is followed, as Setup's copy follows
                // it, so that every file there comes out compressed.
                Job job{entry.strHostPath, target, false, false, true, false, 0, entry.own};
                jobs.push_back(job);
                continue;
            }
            if (entry.bFolder) {
                // The folder's own bCompress is not what its contents go by: they get below, which
                // turns on at the source folder and off at a dot folder. With compress off, links
                // inside a dot folder are made again rather than followed.
                Job job{entry.strHostPath, target, true, false, false, compress, 0, st};
                bool below = compress || root;
                // The source folder itself may be named with a dot: the rule is for folders in it.
                if (compress && entry.rule == EntryRule::LeftBehind && !root) {
                    below = false;
                    m_result.notes.push_back(entry.strHostPath +
                                             ": copied as it is, not compressed (Setup skips "
                                             "folders whose name begins with a dot)");
                }
                jobs.push_back(job);
                Walk(entry.strHostPath, target, below, jobs);
                // The same job is added a second time behind the contents. Only then can the mode
                // and time be set, because each entry created in a folder changes its time and a
                // read-only mode would keep the contents out.
                job.bFolderEnd = true;
                jobs.push_back(job);
                continue;
            }
            if (!entry.bRegular) {
                m_result.errors.push_back(entry.strHostPath +
                                          (entry.bDangling ? ": a link whose target is missing"
                                                           : ": not a regular file") +
                                          ", not copied");
                continue;
            }
            Job job{entry.strHostPath, target, false, false, false, compress, entry.nSize, st};
            jobs.push_back(job);
        }
    }

  private:
    struct stat m_compressRoot;
    CompressResult& m_result;
};

// Reads by the size in the status but does not rely on it. When the file cannot be opened and err
// is 0, the reason given is that it is not a regular file.
bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    struct stat st {};
    int err = 0;
    const win::FileDescriptor fd(win::OpenIfRegular(path, st, err));
    if (!fd.IsOpen()) {
        error = err != 0 ? std::strerror(err) : "not a regular file";
        return false;
    }
    // One more byte than the status says: a file that has grown since is read whole.
    std::size_t got = 0;
    for (std::size_t want = std::size_t(st.st_size) + 1;; want = bytes.size() + 65536) {
        bytes.resize(want);
        const ssize_t n = win::ReadFull(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        got += std::size_t(n);
        // A read that leaves room in the buffer marks the end of the file. With a status size of
        // 10, the buffer is 11: 10 bytes read end the loop. If the file has grown to 20, all 11
        // are filled, the buffer becomes 65547 and the next read brings the last 9. An empty file
        // ends with 0 of 1.
        if (got < bytes.size()) {
            bytes.resize(got);
            return true;
        }
    }
}

// The error, and whether it was a full disk, when the file could not be written.
bool WriteFileSafely(const std::string& target, const std::vector<std::uint8_t>& bytes,
                     const struct stat* times, mode_t mode, std::string& error, bool& diskFull) {
    win::AtomicFile file;
    // Cleared so that an ENOSPC left by an earlier call is not taken for the cause of a failure
    // here, which would stop the whole run.
    errno = 0;
    if (!file.Open(target) || !file.Write(bytes.data(), bytes.size()) ||
        !file.Commit(times ? &times->st_mtim : nullptr, mode)) {
        const win::DWORD code = win::GetLastError();
        diskFull = IsDiskFull(code, errno);
        error = ErrorText(code, errno);
        return false;
    }
    return true;
}

// False when the run must stop: the disk is full.
bool RunFileJob(const Job& job, CompressResult& result) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // A file that cannot be read is recorded and the run goes on, hence true.
    if (!ReadWhole(job.strSource, bytes, error)) {
        result.errors.push_back(job.strSource + ": cannot be read (" + error + ")");
        return true;
    }
    // Taken before the swap below, since bytes then holds the encoded form. It counts what was
    // really read, which may differ from job.nSize if the file changed after planning.
    const std::uint64_t expanded = bytes.size();
    if (job.bCompress) {
        std::vector<std::uint8_t> encoded;
        const std::string name = fs::path(job.strSource).filename().string();
        // The last character of the file name goes to the encoder because the SZDD header has a
        // field for it.
        if (!win::szdd::Encode(bytes, std::uint8_t(name.back()), encoded)) {
            result.errors.push_back(job.strSource +
                                    ": larger than the 4 GiB that SZDD can hold, not written");
            return true;
        }
        bytes.swap(encoded);
    }
    bool diskFull = false;
    // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
    if (!WriteFileSafely(job.strTarget, bytes, &job.st, job.st.st_mode & 07777, error, diskFull)) {
        result.errors.push_back(job.strTarget + ": cannot be written (" + error + ")");
        return !diskFull;
    }
    // Counted only after the write succeeded, so the totals, and setting 5 which is made from
    // them, cover just the files that are in the tree.
    if (job.bCompress) {
        ++result.nCompressed;
        result.nExpandedBytes += expanded;
        result.nCompressedBytes += bytes.size();
        if (bytes.size() > expanded) {
            result.grown.push_back({job.strSource, expanded, bytes.size()});
        }
    } else {
        ++result.nCopied;
    }
    return true;
}

void RunLinkJob(const Job& job, CompressResult& result) {
    // readlink cuts a long target without saying so and adds no terminator. The spare byte shows
    // it: for a size of 7 the buffer is 8, so 7 bytes are the whole target, while 8 mean that it
    // may have been cut, and the link is refused.
    std::string link(std::size_t(job.st.st_size) + 1, '\0');
    const ssize_t n = readlink(job.strSource.c_str(), link.data(), link.size());
    if (n < 0 || std::size_t(n) >= link.size()) {
        result.errors.push_back(job.strSource + ": the link cannot be read");
        return;
    }
    link.resize(std::size_t(n));
    if (symlink(link.c_str(), job.strTarget.c_str()) != 0) {
        result.errors.push_back(job.strTarget + ": cannot be created (" + ErrorText(0, errno) +
                                ")");
        return;
    }
    const struct timespec times[2] = {job.st.st_atim, job.st.st_mtim};
    // Without AT_SYMLINK_NOFOLLOW the times would be set on whatever the link points to.
    utimensat(AT_FDCWD, job.strTarget.c_str(), times, AT_SYMLINK_NOFOLLOW);
    ++result.nCopied;
}

// Called twice for each folder: first to create it, then, with bFolderEnd, to give it the source's
// mode and times. Returns false only when creating it failed for lack of space.
bool RunFolderJob(const Job& job, CompressResult& result) {
    if (!job.bFolderEnd) {
        // Mode 0700 lets the run write into the folder even where the source folder is read-only;
        // the real mode follows in the end job.
        if (mkdir(job.strTarget.c_str(), 0700) != 0 && errno != EEXIST) {
            // Saved at once, since building the message may change errno.
            const int err = errno;
            result.errors.push_back(job.strTarget + ": cannot be created (" + ErrorText(0, err) +
                                    ")");
            return err != ENOSPC;
        }
        return true;
    }
    chmod(job.strTarget.c_str(), job.st.st_mode & 07777);
    // The times come last, after everything has been written into the folder.
    const struct timespec times[2] = {job.st.st_atim, job.st.st_mtim};
    utimensat(AT_FDCWD, job.strTarget.c_str(), times, 0);
    return true;
}

// Compares whole path components, so /a/bc is not inside /a/b although the text begins alike. A
// path counts as inside itself: the outer path is used up, which is how the same folder for SOURCE
// and TARGET is refused.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

// The two folders checked, as host paths.
struct Folders {
    std::string strSource;
    std::string strTarget;
    std::string strCompressRoot;  // the source folder of a delivery, else the whole SOURCE
    bool bDelivery = false;
};

// Makes every check that needs no walk through the tree and writes nothing. An empty return means
// that the reason is already in result.errors; bUsageError is set besides when the options
// contradict each other or the folder.
std::optional<Folders> Prepare(const CompressOptions& options, CompressResult& result) {
    std::error_code ec;
    // weakly_canonical resolves links as far as the path exists, so the inside test compares real
    // places, and TARGET need not exist yet.
    const fs::path source = fs::weakly_canonical(fs::absolute(options.strSource), ec);
    const fs::path target = fs::weakly_canonical(fs::absolute(options.strTarget), ec);
    Folders folders{source.string(), target.string(), source.string(), false};
    if (!fs::is_directory(source, ec)) {
        result.errors.push_back(options.strSource + ": not a folder that can be read");
        return std::nullopt;
    }
    if (IsInside(target, source) || IsInside(source, target)) {
        result.errors.push_back("TARGET must lie outside SOURCE, and SOURCE outside TARGET");
        result.bUsageError = true;
        return std::nullopt;
    }
    // An empty folder is accepted because the final rename can replace it; one with contents would
    // make that rename fail after all the work.
    if (fs::exists(target, ec) && !(fs::is_directory(target, ec) && fs::is_empty(target, ec))) {
        result.errors.push_back(options.strTarget + ": exists and is not an empty folder");
        return std::nullopt;
    }
    const DeliveryFile ini = ReadDeliveryFile(source.string(), "Setup.ini");
    // A SETUP.INI that is there but cannot be read (a link to nothing, a folder) would make
    // SOURCE a plain tree, and the program and SETUP.TXT would come out compressed.
    if (ini.bFound && !ini.bOpened) {
        result.errors.push_back(ini.strHostPath + ": is there but cannot be read as SETUP.INI (" +
                                ini.strProblem + ")");
        return std::nullopt;
    }
    folders.bDelivery = ini.bOpened;
    if (!folders.bDelivery) {
        if (options.bUpdateIni) {
            result.errors.push_back(options.strSource +
                                    ": holds no SETUP.INI, so --update-ini has nothing to update");
            result.bUsageError = true;
            return std::nullopt;
        }
        return folders;
    }
    // Compared in upper case, so "Compressed" counts too. Going on would encode files that are
    // already in SZDD form a second time.
    if (win::CharUpper(LineOr(ini.table, 6)) == "COMPRESSED") {
        result.errors.push_back(options.strSource +
                                ": SETUP.INI says the files are compressed already");
        return std::nullopt;
    }
    // An empty setting 0 gives no path and ends in the same error as a folder that does not exist.
    const std::optional<std::string> folder = HostPathBelow(source.string(), LineOr(ini.table, 0));
    if (!folder || !fs::is_directory(*folder, ec)) {
        result.errors.push_back(options.strSource + ": the source folder '" + LineOr(ini.table, 0) +
                                "' (setting 0) is missing");
        return std::nullopt;
    }
    folders.strCompressRoot = fs::path(*folder).lexically_normal().string();
    return folders;
}

// Compressing makes a file of little repetition larger; the publisher may rather ship the
// delivery plain. One note for them all, each named with verbose, by its path below SOURCE as
// given.
void NoteGrownFiles(const std::string& givenSource, const std::string& source, bool verbose,
                    CompressResult& result) {
    std::uint64_t more = 0;
    for (GrownFile& file : result.grown) {
        // Rewrites the stored path as well, from the host path to the one below SOURCE as given,
        // so callers find the new form in result.grown.
        file.strPath =
            PathBelowGiven(givenSource, fs::path(file.strPath).lexically_relative(source).string());
        more += file.nCompressedBytes - file.nOriginalBytes;
        if (verbose) {
            result.notes.push_back(
                file.strPath + ": compressed it takes " + std::to_string(file.nCompressedBytes) +
                " bytes, " + std::to_string(file.nCompressedBytes - file.nOriginalBytes) +
                " more than the " + std::to_string(file.nOriginalBytes) + " of the original");
        }
    }
    if (!result.grown.empty() && !verbose) {
        const std::size_t n = result.grown.size();
        result.notes.push_back(std::to_string(n) + (n == 1 ? " file takes " : " files take ") +
                               std::to_string(more) +
                               " bytes more compressed than as they were (--verbose names " +
                               (n == 1 ? "it" : "them") + ")");
    }
    // Judged over all compressed files, not just the grown ones. With 100 bytes grown to 140 and
    // 1000 shrunk to 600, one file takes 40 more, but 740 against 1100 in total gives no advice to
    // ship plain.
    if (result.nCompressedBytes > result.nExpandedBytes) {
        result.notes.push_back("the compressed files take " +
                               std::to_string(result.nCompressedBytes - result.nExpandedBytes) +
                               " bytes more than the originals: shipped plain the delivery is "
                               "smaller");
    }
}

// What --update-ini will need, found before anything is written: a total that setting 5 cannot
// hold, or a SETUP.INI that cannot take the new values. Empty when it can be done.
std::string IniUpdateProblem(const Folders& folders, const std::vector<Job>& jobs) {
    std::uint64_t expanded = 0;
    std::vector<SizedFile> files;
    for (const Job& job : jobs) {
        if (!job.bFolder && !job.bLink && job.bCompress) {
            expanded += job.nSize;
            files.push_back({fs::path(job.strSource).lexically_relative(folders.strSource).string(),
                             job.nSize});
        }
    }
    const DeliveryFile ini = ReadDeliveryFile(folders.strSource, "Setup.ini");
    if (expanded > std::uint64_t(kLargestTotalSize)) {
        return ini.strHostPath + ": cannot be updated: the files expand to " +
               std::to_string(expanded) + " bytes, more than the " +
               std::to_string(kLargestTotalSize) + " that setting 5 may hold (without " +
               FilesBeyondLimit(files, kLargestTotalSize) + " the rest would fit)";
    }
    const std::uint64_t size = std::max(expanded, std::uint64_t(kSmallestTotalSize));
    std::string why;
    // A trial on the source's SETUP.INI: the new text is thrown away and only success counts. The
    // settings must match those that UpdateDeliverySettings writes, or the trial proves nothing.
    if (!ReplaceSettings(ini.strBytes, {{5, std::to_string(size)}, {6, "COMPRESSED"}}, why)) {
        return ini.strHostPath + ": cannot be updated: " + why;
    }
    return {};
}

// The folder the tree is written into, beside TARGET, so that TARGET appears only when whole.
std::string MakeStaging(const std::string& target, std::string& error) {
    const fs::path path(target);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Lies in TARGET's parent because rename works only within one file system. mkdtemp fills in
    // the X's in place, so pattern ends as the real path: for /out/disk something like
    // /out/.disk.partial-Ab12Cd.
    std::string pattern =
        (path.parent_path() / ("." + path.filename().string() + ".partial-XXXXXX")).string();
    if (ec || mkdtemp(pattern.data()) == nullptr) {
        error = ErrorText(0, ec ? ec.value() : errno);
        return {};
    }
    return pattern;
}

// TARGET named in place of the folder beside it.
void NameTarget(const std::string& staging, const std::string& target, CompressResult& result) {
    for (std::vector<std::string>* texts : {&result.errors, &result.notes}) {
        for (std::string& text : *texts) {
            // The search resumes behind the inserted name, so replaced text is not searched again.
            for (std::size_t at = text.find(staging); at != std::string::npos;
                 at = text.find(staging, at + target.size())) {
                text.replace(at, staging.size(), target);
            }
        }
    }
}

// The mode TARGET had, or the one a new folder gets.
mode_t TargetMode(const std::string& target) {
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        return st.st_mode & 07777;
    }
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives a
    // new folder 0755.
    const mode_t mask = umask(0);
    umask(mask);
    return 0777 & ~mask;
}

}  // namespace

void UpdateDeliverySettings(const std::string& target, std::uint64_t expandedBytes,
                            CompressResult& result) {
    DeliveryFile ini = ReadDeliveryFile(target, "Setup.ini");
    // A file that was cut at the reading limit is refused, since writing it back would lose
    // everything behind the cut.
    if (!ini.bOpened || ini.bCut) {
        result.errors.push_back(target + "/SETUP.INI: cannot be read for --update-ini" +
                                (ini.bCut ? std::string(" (too large)") : std::string()));
        return;
    }
    if (expandedBytes > std::uint64_t(kLargestTotalSize)) {
        // Setup's settings check would refuse any value that covers the files.
        result.errors.push_back(ini.strHostPath + ": not updated: the files expand to " +
                                std::to_string(expandedBytes) + " bytes, more than the " +
                                std::to_string(kLargestTotalSize) + " that setting 5 may hold");
        return;
    }
    // A small total is raised to the smallest accepted value, so setting 5 may be more than the
    // files hold.
    const std::uint64_t size = std::max(expandedBytes, std::uint64_t(kSmallestTotalSize));
    std::string why;
    const std::optional<std::string> text =
        ReplaceSettings(ini.strBytes, {{5, std::to_string(size)}, {6, "COMPRESSED"}}, why);
    std::string error;
    bool diskFull = false;
    // The copy's own permission bits, which are the source's.
    struct stat st {};
    const mode_t mode = stat(ini.strHostPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0644;
    if (!text) {
        result.errors.push_back(ini.strHostPath + ": not updated: " + why);
    } else if (!WriteFileSafely(ini.strHostPath,
                                std::vector<std::uint8_t>(text->begin(), text->end()), nullptr,
                                mode, error, diskFull)) {
        result.errors.push_back(ini.strHostPath + ": cannot be written (" + error + ")");
    } else {
        result.notes.push_back(ini.strHostPath + ": setting 5 is now " + std::to_string(size) +
                               ", setting 6 COMPRESSED");
    }
}

// Errors about single entries do not keep the tree from being written: bWritten can be true with
// errors present, and callers must look at both. progress is called without a test, so it must
// hold a function.
CompressResult CompressTree(const CompressOptions& options,
                            const std::function<void(const CompressProgress&)>& progress) {
    CompressResult result;
    const std::optional<Folders> folders = Prepare(options, result);
    if (!folders) {
        return result;
    }
    const std::string& target = folders->strTarget;
    std::string error;
    const std::string staging = MakeStaging(target, error);
    if (staging.empty()) {
        result.errors.push_back(options.strTarget + ": cannot be created (" + error + ")");
        return result;
    }
    struct stat root {};
    stat(folders->strCompressRoot.c_str(), &root);
    std::vector<Job> jobs;
    // A plain tree is compressed from the top. For a delivery compress starts as false, and the
    // planner turns it on when it meets the source folder.
    Planner(root, result).Walk(folders->strSource, staging, !folders->bDelivery, jobs);
    if (options.bUpdateIni) {
        if (const std::string problem = IniUpdateProblem(*folders, jobs); !problem.empty()) {
            // The staging folder is still empty here, as planning writes nothing, so a plain
            // remove is enough.
            fs::remove(staging);
            result.errors.push_back(problem + "; nothing was written");
            return result;
        }
    }

    CompressProgress done;
    for (const Job& job : jobs) {
        if (!job.bFolder && !job.bLink) {
            ++done.nFiles;
            done.nBytes += job.nSize;
        }
    }
    // For every stop after jobs have begun. The messages are renamed before the reason is added,
    // and bWritten stays false.
    const auto giveUp = [&](const std::string& why) {
        std::error_code ec;
        fs::remove_all(staging, ec);
        NameTarget(staging, target, result);
        result.errors.push_back("stopped: " + why + ", so nothing was left in TARGET");
        return result;
    };
    for (const Job& job : jobs) {
        bool goOn = true;
        if (job.bFolder) {
            goOn = RunFolderJob(job, result);
        } else if (job.bLink) {
            RunLinkJob(job, result);
        } else {
            goOn = RunFileJob(job, result);
            // Counted for failed files too, and by the planned size, so that the progress reaches
            // its total.
            ++done.nFilesDone;
            done.nBytesDone += job.nSize;
            progress(done);
        }
        if (!goOn) {
            return giveUp("the disk is full");
        }
    }
    NoteGrownFiles(options.strSource, folders->strSource, options.bVerbose, result);
    // The files written are compressed whatever else failed: a SETUP.INI left saying
    // UNCOMPRESSED would have Setup install them in SZDD form.
    if (options.bUpdateIni) {
        // UpdateDeliverySettings reports failure only through the error list, so a longer list is
        // the sign of it.
        const std::size_t errors = result.errors.size();
        UpdateDeliverySettings(staging, result.nExpandedBytes, result);
        if (result.errors.size() != errors) {
            return giveUp("SETUP.INI could not be updated");
        }
    }
    // The top folder has no job of its own, as the walk lists only what is below it, and mkdtemp
    // made it 0700. TARGET's old mode must be read before the rename replaces it.
    chmod(staging.c_str(), TargetMode(target));
    // Fails if something has been put into TARGET since Prepare found it empty or absent; the
    // staged tree is then removed.
    if (rename(staging.c_str(), target.c_str()) != 0) {
        const int err = errno;
        return giveUp(target + " cannot take the written tree (" + ErrorText(0, err) + ")");
    }
    NameTarget(staging, target, result);
    result.bWritten = true;
    return result;
}
