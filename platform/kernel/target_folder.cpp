/*
 * Turns a path into an open folder descriptor one component at a time, then answers name lookups
 * relative to that descriptor. OpenFolderTrusted does the walk for the path constructor,
 * OpenDestination and OpenSubfolder; the last calls Find first, so an existing folder's own
 * spelling is opened. Find and NoteAdded share m_stamp, which ties them to the cached listing,
 * while m_bMadeHere decides whether Find tries the disk before it. SlotFor sweeps the folder
 * before it hands out a slot, so writers should get their slots from it.
 */
#include "platform/kernel/target_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <optional>

#include "platform/kernel/errors.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/stale_temp_sweep.h"

namespace win {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows on one lookup
// O_NOFOLLOW makes a link fail to open instead of being followed, which leaves the walk to judge
// its owner. O_PATH is enough for the *at calls and needs no read permission on the folder.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

namespace detail {

// Walks path with one openat per component, so each step starts from a folder already held open. A
// link is never opened: its target's components are put in front of those still pending and walked
// under the same rules. On success the caller owns the returned descriptor.
int OpenFolderTrusted(int at, const std::string& path, bool create, bool* created, int& err,
                      std::string* refused) {
    if (created != nullptr) {
        *created = false;
    }
    const bool absolute = !path.empty() && path[0] == '/';
    FileDescriptor current(absolute ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                    : openat(at, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current.IsOpen()) {
        err = errno;
        return -1;
    }
    // Kept only to name a refused link. For a relative path it starts empty, so the name reported
    // is relative to at unless an absolute link was crossed.
    std::string walked = absolute ? "/" : "";
    std::deque<std::string> pending = detail::HostComponents(path);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == ".") {
            continue;
        }
        int fd = openat(current.Get(), name.c_str(), kFolderFlags);
        if (fd < 0 && errno == ENOENT && create) {
            // A failed mkdirat is not an error by itself, since another process may have made the
            // folder in between; the second openat decides. created is set only for the last
            // component, and only when this mkdirat succeeded.
            const bool made = mkdirat(current.Get(), name.c_str(), 0777) == 0;
            if (made && pending.empty() && created != nullptr) {
                *created = true;
            }
            fd = openat(current.Get(), name.c_str(), kFolderFlags);
        }
        if (fd >= 0) {
            current = FileDescriptor(fd);
            walked = Joined(walked, name);
            continue;
        }
        // Saved before fstatat below can overwrite errno.
        err = errno;
        struct stat st;
        // Either errno can mean that a link stood in the way, and ENOTDIR also means a plain file,
        // so the entry itself is examined. Anything but a link ends the walk with the errno of the
        // open.
        if ((err != ENOTDIR && err != ELOOP) ||
            fstatat(current.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode)) {
            return -1;
        }
        if (st.st_uid != geteuid() && st.st_uid != 0) {
            err = EACCES;
            if (refused != nullptr) {
                *refused = Joined(walked, name);
            }
            return -1;
        }
        char text[PATH_MAX];
        const ssize_t n = readlinkat(current.Get(), name.c_str(), text, sizeof text);
        // A length equal to the buffer may be a truncated target, so it is refused as well. The
        // count covers the whole walk, which ends a cycle of links at the 41st.
        if (++links > kMaxLinks || n <= 0 || std::size_t(n) >= sizeof text) {
            err = n <= 0 ? ENOENT : ELOOP;
            return -1;
        }
        const std::string target(text, std::size_t(n));
        // An absolute target restarts at the root; a relative one continues from current, still
        // the folder that holds the link.
        if (target[0] == '/') {
            current = FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            walked = "/";
        }
        std::deque<std::string> parts = detail::HostComponents(target);
        // With c pending and b a link to x/y, the walk goes on with x, y, c.
        pending.insert(pending.begin(), parts.begin(), parts.end());
    }
    return current.Release();
}

}  // namespace detail

TargetFolder::TargetFolder(const std::string& windowsPath) {
    const std::optional<detail::ResolvedPath> resolved = detail::ResolveWindowsPath(windowsPath);
    if (!resolved) {
        return;
    }
    int err = 0;
    auto fd = std::make_shared<FileDescriptor>(
        detail::OpenFolderTrusted(AT_FDCWD, resolved->host, false, nullptr, err, nullptr));
    if (fd->IsOpen()) {
        m_strHost = resolved->host;
        m_pFolder = std::move(fd);
    }
}

TargetFolder::TargetFolder(std::shared_ptr<const FileDescriptor> folder, std::string host)
    : m_strHost(std::move(host)), m_pFolder(std::move(folder)) {
    // IsOpen() tests only the pointer, so a closed descriptor must not be kept behind one.
    if (m_pFolder && !m_pFolder->IsOpen()) {
        m_pFolder.reset();
    }
}

std::unique_ptr<TargetFolder> TargetFolder::OpenDestination(const std::string& windowsPath,
                                                            DWORD& error,
                                                            std::string& refusedLink) {
    const std::optional<detail::ResolvedPath> resolved = detail::ResolveWindowsPath(windowsPath);
    if (!resolved) {
        error = GetLastError();
        return nullptr;
    }
    int err = 0;
    bool created = false;
    auto fd = std::make_shared<FileDescriptor>(
        detail::OpenFolderTrusted(AT_FDCWD, resolved->host, true, &created, err, &refusedLink));
    if (!fd->IsOpen()) {
        error = ErrorFromErrno(err);
        return nullptr;
    }
    auto folder = std::make_unique<TargetFolder>(std::move(fd), resolved->host);
    folder->m_bMadeHere = created;  // as a subfolder this run made
    return folder;
}

std::unique_ptr<TargetFolder> TargetFolder::OpenSubfolder(const std::string& name, DWORD& error,
                                                          bool& created, std::string& refusedLink) {
    created = false;
    // The name must be a single component: a slash or ".." would let the walk leave this folder.
    if (!IsOpen() || name.empty() || name.find('/') != std::string::npos || name == "." ||
        name == "..") {
        error = IsOpen() ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    // A folder there in another letter case is the one written into, as a path would find it.
    const TargetEntry existing = Find(name);
    int err = 0;
    // Creation is allowed only when Find saw nothing under the name in any case.
    auto fd = std::make_shared<FileDescriptor>(detail::OpenFolderTrusted(
        m_pFolder->Get(), existing.name, !existing.exists, &created, err, &refusedLink));
    if (!fd->IsOpen()) {
        // The walk began at this folder, so a relative link name is completed with the host path.
        // One that starts with a slash came through an absolute link and is already whole.
        if (!refusedLink.empty() && refusedLink[0] != '/') {
            refusedLink = Joined(m_strHost, refusedLink);
        }
        error = ErrorFromErrno(err);
        return nullptr;
    }
    if (created) {
        NoteAdded(existing.name);
    }
    auto sub = std::make_unique<TargetFolder>(std::move(fd), Joined(m_strHost, existing.name));
    sub->m_bMadeHere = created;
    return sub;
}

TargetEntry TargetFolder::Find(const std::string& name) {
    TargetEntry entry;
    entry.name = name;
    if (!IsOpen()) {
        return entry;
    }
    // A lookup of a missing name waits for the folder's lock behind the writers' links; in a
    // folder this run made, the listing answers for every name first.
    if (!m_bMadeHere) {
        if (fstatat(m_pFolder->Get(), name.c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.exists = true;
            return entry;
        }
        // Only a plain miss goes on to the listing.
        if (errno != ENOENT) {
            return entry;  // a denied look is no file to ask about
        }
    }
    struct stat folder;
    // Taken once and kept, so later lookups pass the same stamp even though writing changes the
    // folder.
    if (!m_stamp.valid && fstat(m_pFolder->Get(), &folder) == 0) {
        m_stamp = detail::StampFrom(folder);
    }
    const std::optional<std::string> found =
        detail::FindNameIgnoringCaseIn(m_pFolder->Get(), m_strHost, m_stamp, name);
    // The listing may name an entry that has since gone; the result then stays missing, under the
    // asked name.
    if (found && fstatat(m_pFolder->Get(), found->c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.exists = true;
        entry.name = *found;
    }
    return entry;
}

void TargetFolder::NoteAdded(const std::string& name) {
    // The listing keeps the stamp it was read with: while this folder is written, it and the
    // names added here answer, at no look at the folder per file.
    if (m_stamp.valid) {
        detail::NoteNameAdded(m_strHost, name, m_stamp, m_stamp);
    }
}

// The slot holds its own share of the descriptor, so it stays usable after the folder object is
// gone.
TargetSlot SlotFor(TargetFolder& folder, const TargetEntry& target) {
    folder.SweepOnce();
    return {folder.Descriptor(), folder.Host(), target};
}

void TargetFolder::SweepOnce() {
    if (!m_bSwept && IsOpen()) {
        detail::SweepStaleTempsIn(m_pFolder->Get());
        m_bSwept = true;
    }
}

}  // namespace win
