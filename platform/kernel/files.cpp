/*
 * Serves folder creation, attribute, identity and writability requests by turning the caller's
 * path into a host path and then making the POSIX call, with the last error set on failure. The
 * attribute calls first use what the path lookup already recorded and ask the file system only
 * when that is not enough. The open helpers at the end work the other way round: they try the name
 * as written and look names up only when it is missing.
 */
#include "platform/kernel/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/file_record.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/paths.h"

namespace win {

BOOL CreateDirectory(const char* path, void* /*securityAttributes*/) {
    const std::optional<std::string> host = detail::HostPathOf(path);
    if (!host) {
        return FALSE;
    }
    const std::string parent = detail::HostParent(*host);
    // The stamp must be taken before mkdir, which itself changes the parent; NoteNameAdded
    // receives it as the folder's state without the new name.
    const detail::FolderStamp before = detail::StampOf(parent);
    if (mkdir(host->c_str(), 0777) != 0) {
        const int err = errno;
        // Two codes differ from the general table: an existing name is ERROR_ALREADY_EXISTS rather
        // than ERROR_FILE_EXISTS, and ENOENT can only concern the parent, so it is a missing path.
        SetLastError(err == EEXIST   ? ERROR_ALREADY_EXISTS
                     : err == ENOENT ? ERROR_PATH_NOT_FOUND
                                     : ErrorFromErrno(err));
        return FALSE;
    }
    detail::NoteNameAdded(parent, detail::HostBaseName(*host), before);
    return TRUE;
}

DWORD GetFileAttributes(const char* path) {
    const std::optional<detail::ResolvedPath> resolved = detail::ResolvedPathOf(path);
    if (!resolved) {
        return INVALID_FILE_ATTRIBUTES;
    }
    // What the lookup learnt answers without asking the file system again.
    if (resolved->missing && resolved->folder.valid) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    // A link's recorded entry describes the link itself, so links go on to stat, which reports
    // their target.
    if (resolved->found && !S_ISLNK(resolved->entry.st_mode)) {
        return detail::AttributesOf(resolved->entry);
    }
    const std::string* host = &resolved->host;
    struct stat st;
    if (stat(host->c_str(), &st) == 0) {
        return detail::AttributesOf(st);
    }
    const int err = errno;
    // A link whose target is missing is still a name that is there, as in the search.
    if (lstat(host->c_str(), &st) == 0) {
        return FILE_ATTRIBUTE_NORMAL;
    }
    detail::FailWithErrno(err, *host);
    return INVALID_FILE_ATTRIBUTES;
}

BOOL SetFileAttributes(const char* path, DWORD attributes) {
    const std::optional<detail::ResolvedPath> resolved = detail::ResolvedPathOf(path);
    if (!resolved) {
        return FALSE;
    }
    const std::string* host = &resolved->host;
    struct stat st = resolved->entry;
    // chmod follows links, so the mode it starts from must be the target's and not the link's own.
    if ((!resolved->found || S_ISLNK(st.st_mode)) && stat(host->c_str(), &st) != 0) {
        return detail::FailWithErrno(errno, *host);
    }
    // Read-only does not stop changes inside a folder on the original platform: folders keep
    // their mode.
    if (S_ISDIR(st.st_mode)) {
        return TRUE;
    }
    // Read-only clears all three write bits, but lifting it gives back only the owner's: 0664
    // becomes 0444, then 0644.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0
                            ? st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                            : st.st_mode | S_IWUSR;
    // The mask drops the file type bits. An unchanged mode skips chmod, so a file that belongs to
    // another user still succeeds when it is already as asked.
    if ((mode & 07777) != (st.st_mode & 07777) && chmod(host->c_str(), mode & 07777) != 0) {
        return detail::FailWithErrno(errno, *host);
    }
    return TRUE;
}

BOOL GetFileId(const char* path, FILE_ID* id) {
    if (id == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<std::string> host = detail::HostPathOf(path);
    if (!host) {
        return FALSE;
    }
    struct stat st;
    // stat follows links, so a link and its target give the same id.
    if (stat(host->c_str(), &st) != 0) {
        return detail::FailWithErrno(errno, *host);
    }
    *id = FILE_ID{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return TRUE;
}

BOOL IsWritableFolder(const char* path) {
    const std::optional<std::string> host = detail::HostPathOf(path);
    if (!host) {
        return FALSE;
    }
    struct stat st;
    if (stat(host->c_str(), &st) != 0) {
        return detail::FailWithErrno(errno, *host);
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    // Adding a name to a folder takes both write and search permission. AT_EACCESS tests the
    // effective user, the one that later file calls run as, instead of the real one.
    if (faccessat(AT_FDCWD, host->c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return detail::FailWithErrno(errno, *host);
    }
    return TRUE;
}

UINT GetWindowsDirectory(char* buffer, UINT size) {
    static constexpr char kWindowsDirectory[] = "C:\\";
    constexpr UINT kLength = sizeof kWindowsDirectory - 1;
    // A buffer that is too small gets the size needed with the terminator, 4; success returns the
    // length without it, 3.
    if (buffer == nullptr || size < kLength + 1) {
        return kLength + 1;
    }
    std::memcpy(buffer, kWindowsDirectory, kLength + 1);
    return kLength;
}

}  // namespace win

namespace win::detail {

namespace {

// Sets the last error for a failed OpenIfRegular and returns -1 for the caller to pass on. An err
// of 0 means that the open worked but the entry was no regular file, such as a folder, which is
// reported as access denied.
int FailedOpen(int err, const std::string& hostPath) {
    if (err != 0) {
        FailWithErrno(err, hostPath);
    } else {
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return -1;
}

}  // namespace

int OpenRegularFile(const std::string& hostPath, struct stat& st) {
    int err = 0;
    const int fd = OpenIfRegular(hostPath, st, err);
    return fd >= 0 ? fd : FailedOpen(err, hostPath);
}

int OpenRegularFileAt(const FullPath& full, struct stat& st, std::string& host) {
    const std::string root = *DriveRoot(full.drive);
    host = JoinHost(root, full.parts, full.parts.size());
    // Most names are opened as written; the open is then the only look at the disk.
    int err = 0;
    const int fd = OpenIfRegular(host, st, err);
    // Only a missing name is worth a lookup; any other error is final. A bare drive root has no
    // parts to look up.
    if (fd >= 0 || err != ENOENT || full.parts.empty()) {
        return fd >= 0 ? fd : FailedOpen(err, host);
    }
    // The caller's host is replaced by the path the lookup settled on, so it names the file really
    // opened, or the last one tried on failure.
    host = ResolveNames(root, full.parts).host;
    return OpenRegularFile(host, st);
}

}  // namespace win::detail
