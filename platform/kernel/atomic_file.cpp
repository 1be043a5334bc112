#include "platform/kernel/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <utility>

#include "platform/kernel/errors.h"
#include "platform/kernel/name_lookup.h"

namespace win {
namespace {

// Temporary files are named ".<name>.setup-partial-<pid>-XXXXXX", so that a later run can tell
// whose they were and how old they are.
constexpr std::string_view kTempMarker = ".setup-partial-";
// A temporary file untouched this long is stale even when its pid runs (reused, or a pid of
// another host or namespace); a live writer touches its file with every write.
constexpr time_t kStaleSeconds = 10 * 60;
// Keeps the temporary name within NAME_MAX whatever the target's name.
constexpr std::size_t kMaxNameInTemp = 128;
// Write-back starts for every this many bytes of a file; smaller files are left to the final
// sync, which writes many of them in one go.
constexpr off_t kWriteBackChunk = off_t{8} << 20;

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// The pid in a name of our pattern, or 0 when the name is not one of ours.
pid_t PidOfTempName(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') {
        return 0;
    }
    std::size_t marker = name.rfind(kTempMarker);
    if (marker == std::string_view::npos || marker == 0) {
        return 0;
    }
    std::string_view rest = name.substr(marker + kTempMarker.size());  // "<pid>-XXXXXX"
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || rest.size() - dash - 1 != 6) {
        return 0;
    }
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 99999999) {
            return 0;
        }
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool IsStale(pid_t pid, const struct stat& st) {
    if (pid == getpid()) {
        return false;  // one of this run's own files, perhaps being written by another thread
    }
    if (kill(pid, 0) != 0 && errno == ESRCH) {
        return true;
    }
    return time(nullptr) - st.st_mtime > kStaleSeconds;
}

// Removes the stale temporary files that a killed run left in folder. Each folder is swept
// once per process: a folder of many files is then not listed again for every file.
void SweepStaleTemps(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    std::string key = folder;
    if (key[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            return;
        }
        key = std::string(cwd) + "/" + key;
    }
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(std::move(key)).second) {
            return;
        }
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return;
    }
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        pid_t pid = PidOfTempName(entry->d_name);
        struct stat st;
        if (pid <= 0 || fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && IsStale(pid, st)) {
            unlinkat(dirFd, entry->d_name, 0);
        }
    }
    closedir(dir);
}

// Six characters of the temporary name's alphabet, as mkostemp would pick them.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    unsigned value = random() ^ (counter.fetch_add(1) * 2654435761u);
    std::string suffix(6, 'x');
    for (char& c : suffix) {
        c = kAlphabet[value % (sizeof kAlphabet - 1)];
        value /= sizeof kAlphabet - 1;
        value ^= random();
    }
    return suffix;
}

mode_t ProcessUmask() {
    static const mode_t mask = [] {
        mode_t value = 022;
        if (FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[128];
            while (std::fgets(line, sizeof line, status)) {
                unsigned umask = 0;
                if (std::sscanf(line, "Umask: %o", &umask) == 1) {
                    value = mode_t(umask);
                    break;
                }
            }
            std::fclose(status);
        }
        return value;
    }();
    return mask;
}

// The errors of a file system that keeps no Unix modes: the kernel's FAT drivers (EPERM) and
// FUSE ones (ENOSYS, EOPNOTSUPP).
bool ModeNotHeld(int err) {
    return err == EPERM || err == ENOSYS || err == EOPNOTSUPP;
}

// Gives the open, unnamed file fd the name target, relative to folder (AT_FDCWD or an open
// folder); errno on failure.
int LinkDescriptor(int fd, int folder, const std::string& target) {
    // Kernels before 6.10 let only privileged callers link a descriptor by itself; the link
    // through /proc then serves, at the cost of a longer lookup.
    static std::atomic<bool> linkByDescriptorRefused{false};
    if (!linkByDescriptorRefused.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", folder, target.c_str(), AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno != ENOENT && errno != EPERM) {
            return errno;
        }
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return errno;
    }
    linkByDescriptorRefused.store(true, std::memory_order_relaxed);
    return 0;
}

// The folder that this thread last wrote into, held open: a copy writes many files into one
// folder, and each would otherwise look up the folder's whole path three times.
struct HeldFolder {
    std::string host;
    dev_t device = 0;
    ino_t inode = 0;
    std::shared_ptr<const FileDescriptor> fd;
};
thread_local HeldFolder t_heldFolder;

// The open folder at host, when it is the one that the caller's stamp describes.
std::shared_ptr<const FileDescriptor> HoldFolder(const std::string& host,
                                                 const detail::FolderStamp& stamp) {
    HeldFolder& held = t_heldFolder;
    if (!stamp.valid) {
        return nullptr;
    }
    if (held.fd && held.host == host && held.device == stamp.device && held.inode == stamp.inode) {
        return held.fd;
    }
    auto fd =
        std::make_shared<FileDescriptor>(open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!fd->IsOpen() || fstat(fd->Get(), &st) != 0 || st.st_dev != stamp.device ||
        st.st_ino != stamp.inode) {
        return nullptr;  // changed since the stamp: the paths serve
    }
    held = {host, st.st_dev, st.st_ino, fd};
    return fd;
}

}  // namespace

mode_t InstalledFileMode(mode_t sourceMode) {
    return (0666 | (sourceMode & 0111)) & ~ProcessUmask() & 0777;
}

AtomicFile::~AtomicFile() {
    Abort();
}

BOOL AtomicFile::Open(const std::string& hostTarget, bool targetKnownMissing,
                      const detail::FolderStamp* folderStamp) {
    Abort();
    std::size_t slash = hostTarget.rfind('/');
    std::string folder = slash == std::string::npos ? "." : hostTarget.substr(0, slash);
    std::string name = slash == std::string::npos ? hostTarget : hostTarget.substr(slash + 1);
    if (folder.empty()) {
        folder = "/";
    }
    if (name.empty()) {
        return Fail(ERROR_INVALID_NAME);
    }
    struct stat st;
    if (!targetKnownMissing && lstat(hostTarget.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return Fail(ERROR_ACCESS_DENIED);  // a folder in the target's place is never replaced
    }
    SweepStaleTemps(folder);

    // An unnamed file costs the folder one entry, not two, and a killed run leaves nothing.
    std::shared_ptr<const FileDescriptor> held =
        folderStamp != nullptr ? HoldFolder(folder, *folderStamp) : nullptr;
    int anonymous = held ? openat(held->Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                         : open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (anonymous >= 0) {
        m_hFile = anonymous;
        m_pFolder = std::move(held);
        m_strTarget = hostTarget;
        m_strFolder = std::move(folder);
        m_strName = std::move(name);
        return TRUE;
    }
    if (held) {
        t_heldFolder = {};  // a file system without unnamed files gains nothing from it
    }
    return OpenNamed(folder, name, hostTarget);
}

BOOL AtomicFile::OpenNamed(const std::string& folder, const std::string& name,
                           const std::string& hostTarget) {
    std::string temp = folder + "/." + name.substr(0, kMaxNameInTemp) + std::string(kTempMarker) +
                       std::to_string(getpid()) + "-XXXXXX";
    // mkostemp creates exclusively (O_EXCL) with mode 0600.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
    }
    m_hFile = fd;
    m_strTarget = hostTarget;
    m_strTemp = std::move(temp);
    return TRUE;
}

BOOL AtomicFile::Write(const void* data, std::size_t size) {
    if (m_hFile < 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(m_hFile, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(ErrorFromErrno(errno));
        }
        if (n == 0) {
            return Fail(ERROR_WRITE_FAULT);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        Wrote(static_cast<std::size_t>(n));
    }
    return TRUE;
}

void AtomicFile::Wrote(std::size_t size) {
    m_nWritten += static_cast<off_t>(size);
    if (m_nWritten - m_nWriteBackStart >= kWriteBackChunk) {
        StartWriteBack();
    }
}

void AtomicFile::StartWriteBack() {
    // Only a hint: what it does not start, the final sync writes.
    sync_file_range(m_hFile, m_nWriteBackStart, m_nWritten - m_nWriteBackStart,
                    SYNC_FILE_RANGE_WRITE);
    m_nWriteBackStart = m_nWritten;
}

BOOL AtomicFile::Commit(const struct timespec* lastWrite, mode_t mode) {
    if (m_hFile < 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    DWORD error = ERROR_SUCCESS;
    if (lastWrite != nullptr) {
        const struct timespec times[2] = {{0, UTIME_NOW}, *lastWrite};
        if (futimens(m_hFile, times) != 0) {
            error = ErrorFromErrno(errno);
        }
    }
    if (error == ERROR_SUCCESS && fchmod(m_hFile, mode & 0777) != 0 && !ModeNotHeld(errno)) {
        error = ErrorFromErrno(errno);
    }
    if (error == ERROR_SUCCESS && m_strTemp.empty()) {
        return CommitAnonymous();
    }
    // A failed close can be the first report of a failed write (NFS, quota).
    int fd = m_hFile;
    m_hFile = -1;
    if (close(fd) != 0 && error == ERROR_SUCCESS) {
        error = ErrorFromErrno(errno);
    }

    // rename replaces whatever has the target's name, a symbolic link included, never its
    // pointee.
    if (error == ERROR_SUCCESS && rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        error = ErrorFromErrno(errno);
    }
    // Some drivers (fusefat) stamp a file anew when it is renamed: the time is set once more.
    if (error == ERROR_SUCCESS && lastWrite != nullptr) {
        const struct timespec times[2] = {{0, UTIME_NOW}, *lastWrite};
        utimensat(AT_FDCWD, m_strTarget.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    if (error != ERROR_SUCCESS) {
        Abort();
        return Fail(error);
    }
    m_strTemp.clear();
    m_strTarget.clear();
    return TRUE;
}

// Gives the unnamed file the target's name: directly when the name is free, else under a
// temporary name that is then renamed over whatever holds the target's name.
BOOL AtomicFile::CommitAnonymous() {
    // Named relative to the folder held open, where it is; its last component is the name.
    const int err = m_pFolder ? LinkDescriptor(m_hFile, m_pFolder->Get(), m_strName)
                              : LinkDescriptor(m_hFile, AT_FDCWD, m_strTarget);
    if (err != 0) {
        if (err != EEXIST) {
            DWORD error = ErrorFromErrno(err);
            Abort();
            return Fail(error);
        }
        if (!LinkUnderTemporaryName()) {
            DWORD error = GetLastError();
            Abort();
            return Fail(error);
        }
    }
    int fd = m_hFile;
    m_hFile = -1;
    // The file is in place already; on the local file systems that offer unnamed files a close
    // reports nothing that the writes did not.
    close(fd);
    BOOL renamed = TRUE;
    if (!m_strTemp.empty() && rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        DWORD error = ErrorFromErrno(errno);
        unlink(m_strTemp.c_str());
        SetLastError(error);
        renamed = FALSE;
    }
    m_strTemp.clear();
    m_strTarget.clear();
    return renamed;
}

BOOL AtomicFile::LinkUnderTemporaryName() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string temp = m_strFolder + "/." + m_strName.substr(0, kMaxNameInTemp) +
                           std::string(kTempMarker) + std::to_string(getpid()) + "-" +
                           RandomSuffix();
        const int err = LinkDescriptor(m_hFile, AT_FDCWD, temp);
        if (err == 0) {
            m_strTemp = std::move(temp);
            return TRUE;
        }
        if (err != EEXIST) {
            return Fail(ErrorFromErrno(err));
        }
    }
    return Fail(ERROR_FILE_EXISTS);
}

void AtomicFile::Abort() {
    if (m_hFile >= 0) {
        close(m_hFile);
        m_hFile = -1;
    }
    if (!m_strTemp.empty()) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
    m_strTarget.clear();
    m_pFolder.reset();
    m_strFolder.clear();
    m_strName.clear();
    m_nWritten = 0;
    m_nWriteBackStart = 0;
}

detail::FolderStamp AtomicFile::FolderStampAfterCommit() const {
    struct stat st;
    if (!m_pFolder || fstat(m_pFolder->Get(), &st) != 0) {
        return {};
    }
    return detail::StampFrom(st);
}

}  // namespace win
