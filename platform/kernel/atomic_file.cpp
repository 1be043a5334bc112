#include "platform/kernel/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "platform/kernel/content_check.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/held_folder.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/stale_temp_sweep.h"

namespace win {
namespace {

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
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
    detail::SweepStaleTemps(folder);

    // An unnamed file costs the folder one entry, not two, and a killed run leaves nothing.
    std::shared_ptr<const FileDescriptor> held =
        folderStamp != nullptr ? detail::HoldFolder(folder, *folderStamp) : nullptr;
    // Readable, so that a content check can read the bytes back before the commit.
    int anonymous = held ? openat(held->Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
                         : open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (anonymous >= 0) {
        m_hFile = anonymous;
        m_pFolder = std::move(held);
        m_strTarget = hostTarget;
        m_strFolder = std::move(folder);
        m_strName = std::move(name);
        return TRUE;
    }
    if (held) {
        detail::ReleaseHeldFolder();  // a file system without unnamed files gains nothing from it
    }
    return OpenNamed(folder, name, hostTarget);
}

BOOL AtomicFile::OpenIn(const std::shared_ptr<const FileDescriptor>& folder,
                        const std::string& hostFolder, const std::string& name, mode_t mode) {
    Abort();
    if (name.empty()) {
        return Fail(ERROR_INVALID_NAME);
    }
    std::string target = hostFolder == "/" ? "/" + name : hostFolder + "/" + name;
    // The umask would take a bit of the mode away that Commit must then give back.
    const bool modeKept = (mode & ProcessUmask()) == 0;
    const int anonymous =
        openat(folder->Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, modeKept ? mode & 0777 : 0600);
    if (anonymous < 0) {
        return OpenNamedIn(folder, hostFolder, name);
    }
    m_hFile = anonymous;
    m_bModeGiven = modeKept;
    m_pFolder = folder;
    m_strTarget = std::move(target);
    m_strFolder = hostFolder;
    m_strName = name;
    return TRUE;
}

BOOL AtomicFile::OpenNamed(const std::string& folder, const std::string& name,
                           const std::string& hostTarget) {
    std::string temp = detail::TempNameStem(folder, name) + "XXXXXX";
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

BOOL AtomicFile::OpenNamedIn(const std::shared_ptr<const FileDescriptor>& folder,
                             const std::string& hostFolder, const std::string& name) {
    // Made in the folder held, never through a link in a name's place.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string temp = detail::TempName(name) + RandomSuffix();
        const int fd = openat(folder->Get(), temp.c_str(),
                              O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_hFile = fd;
            m_pFolder = folder;
            m_strFolder = hostFolder;
            m_strName = name;
            m_strTarget = hostFolder == "/" ? "/" + name : hostFolder + "/" + name;
            m_strTemp = std::move(temp);
            return TRUE;
        }
        if (errno != EEXIST) {
            const int err = errno;
            return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
        }
    }
    return Fail(ERROR_FILE_EXISTS);
}

int AtomicFile::Folder() const {
    return m_pFolder ? m_pFolder->Get() : AT_FDCWD;
}

const std::string& AtomicFile::TargetName() const {
    return m_pFolder ? m_strName : m_strTarget;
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
        m_nWritten += n;
    }
    return TRUE;
}

BOOL AtomicFile::Commit(const struct timespec* lastWrite, mode_t mode) {
    if (m_hFile < 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!detail::HoldsExpectedContent(m_hFile, m_nWritten)) {
        Abort();
        return Fail(ERROR_CRC);
    }
    DWORD error = ERROR_SUCCESS;
    if (lastWrite != nullptr) {
        const struct timespec times[2] = {{0, UTIME_NOW}, *lastWrite};
        if (futimens(m_hFile, times) != 0) {
            error = ErrorFromErrno(errno);
        }
    }
    if (error == ERROR_SUCCESS && !m_bModeGiven && fchmod(m_hFile, mode & 0777) != 0 &&
        !ModeNotHeld(errno)) {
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
    if (error == ERROR_SUCCESS &&
        renameat(Folder(), m_strTemp.c_str(), Folder(), TargetName().c_str()) != 0) {
        error = ErrorFromErrno(errno);
    }
    // Some drivers (fusefat) stamp a file anew when it is renamed: the time is set once more.
    if (error == ERROR_SUCCESS && lastWrite != nullptr) {
        const struct timespec times[2] = {{0, UTIME_NOW}, *lastWrite};
        utimensat(Folder(), TargetName().c_str(), times, AT_SYMLINK_NOFOLLOW);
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
    if (!m_strTemp.empty() &&
        renameat(Folder(), m_strTemp.c_str(), Folder(), TargetName().c_str()) != 0) {
        DWORD error = ErrorFromErrno(errno);
        unlinkat(Folder(), m_strTemp.c_str(), 0);
        SetLastError(error);
        renamed = FALSE;
    }
    m_strTemp.clear();
    m_strTarget.clear();
    return renamed;
}

BOOL AtomicFile::LinkUnderTemporaryName() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string temp = (m_pFolder ? detail::TempName(m_strName)
                                      : detail::TempNameStem(m_strFolder, m_strName)) +
                           RandomSuffix();
        const int err = LinkDescriptor(m_hFile, Folder(), temp);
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
        unlinkat(Folder(), m_strTemp.c_str(), 0);
        m_strTemp.clear();
    }
    m_strTarget.clear();
    m_pFolder.reset();
    m_strFolder.clear();
    m_strName.clear();
    m_bModeGiven = false;
    m_nWritten = 0;
}

detail::FolderStamp AtomicFile::FolderStampAfterCommit() const {
    struct stat st;
    if (!m_pFolder || fstat(m_pFolder->Get(), &st) != 0) {
        return {};
    }
    return detail::StampFrom(st);
}

}  // namespace win
