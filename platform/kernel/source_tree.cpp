/*
 * Walks a delivery through held descriptors, so that names are looked up from folders already open
 * and links are kept inside the root. A SourceRoot is opened first; SourceFolder::Open places a
 * folder below it, and OpenSub goes down from there, handing on the shared root and the list of
 * ancestors. List, OpenFile and StatEntry work on one folder and turn to OpenBeneath when an entry
 * is a link. OpenBeneath asks the kernel to confine the lookup and falls back to resolving the
 * path name by name. EXDEV is the errno that means "leads outside" throughout.
 */
#include "platform/kernel/source_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

// The C library of the shipped build (2.31) names no openat2; the kernel's headers do.
#ifndef SYS_openat2
#define SYS_openat2 __NR_openat2
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>

#include "platform/kernel/errors.h"
#include "platform/kernel/file_record.h"
#include "platform/kernel/host_paths.h"

namespace win {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows on one lookup

// Asks /proc for the path behind a descriptor; empty when that cannot be read, which sends
// PlaceBelow to the climb.
std::string RealPathOf(int fd) {
    char buffer[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(self.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

// A text that fills the whole buffer may have been cut, so it is given up as empty, the same
// answer as for a failed read.
std::string LinkText(int folder, const char* name) {
    char buffer[PATH_MAX];
    const ssize_t n = readlinkat(folder, name, buffer, sizeof buffer);
    return n > 0 && std::size_t(n) < sizeof buffer ? std::string(buffer, std::size_t(n))
                                                   : std::string();
}

// The entry's own status, and for a link what it leads to inside the delivery.
void Describe(const SourceRoot& root, const std::string& relative, SourceEntry& entry) {
    entry.target = entry.own;
    if (!S_ISLNK(entry.own.st_mode)) {
        return;
    }
    entry.link = true;
    int err = 0;
    // O_PATH is enough for an fstat and needs no read permission on the target, so a link to an
    // unreadable file is still described.
    const FileDescriptor reached(detail::OpenBeneath(root, relative, O_PATH | O_CLOEXEC, err));
    if (reached.IsOpen() && fstat(reached.Get(), &entry.target) == 0) {
        return;
    }
    // An unreached link keeps no target status. EXDEV marks it as outside; other failures, a loop
    // of links among them, count as dangling.
    entry.target = {};
    entry.outside = err == EXDEV;
    entry.dangling = !entry.outside;
}

// The path of the open folder below root, or nullopt when it does not lie below it: by the
// kernel's names for both, else (no /proc) by climbing from the folder to root.
std::optional<std::string> PlaceBelow(const SourceRoot& root, int folder) {
    const std::string real = RealPathOf(folder);
    const std::string& base = root.Real();
    if (!real.empty() && !base.empty()) {
        if (real == base) {
            return std::string();
        }
        // The character after the base must be a slash, or a sibling would pass: with base "/a/b",
        // "/a/bc" is refused and "/a/b/c" gives "c". Base "/" already ends in its slash, so only
        // one character is dropped.
        if (real.size() > base.size() && real.compare(0, base.size(), base) == 0 &&
            (base == "/" || real[base.size()] == '/')) {
            return real.substr(base == "/" ? 1 : base.size() + 1);
        }
        return std::nullopt;
    }
    return detail::PlaceBelowByClimbing(root, folder);
}

DWORD ListingError(int err) {
    return err == EIO ? ERROR_READ_FAULT : ErrorFromErrno(err);
}

}  // namespace

// Held for its place alone: a delivery that the reader may enter but not list still serves.
SourceRoot::SourceRoot(const std::string& hostPath)
    : m_fd(open(hostPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    // Read once, here: PlaceBelow compares folders with this path, and the lookup by components
    // measures absolute links against it.
    if (m_fd.IsOpen()) {
        m_strReal = RealPathOf(m_fd.Get());
    }
}

std::optional<SourceFolder> SourceFolder::Open(std::shared_ptr<const SourceRoot> root,
                                               const std::string& hostPath, DWORD& error,
                                               bool* outside) {
    if (outside != nullptr) {
        *outside = false;
    }
    if (!root || !root->IsOpen()) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    SourceFolder folder;
    // Shared, so that copies of a SourceFolder use one descriptor, closed with the last of them.
    auto fd = std::make_shared<FileDescriptor>(
        open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd->IsOpen() || fstat(fd->Get(), &folder.m_st) != 0) {
        error = ErrorFromErrno(errno);
        return std::nullopt;
    }
    // Held first, then placed: whatever the path led through, the folder held is the one judged.
    const std::optional<std::string> relative = PlaceBelow(*root, fd->Get());
    if (!relative) {
        if (outside != nullptr) {
            *outside = true;
        }
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    folder.m_strRelative = *relative;
    // The folders above it, up to the file system's root, on the way it is reached.
    folder.m_ancestors.emplace_back(folder.m_st.st_dev, folder.m_st.st_ino);
    FileDescriptor up;
    // Climbs by ".." and notes each folder's device and inode, nearest first. A parent that cannot
    // be opened only ends the list early, it does not fail the open; the bound keeps the loop
    // finite.
    for (int level = 0; level < 4096; ++level) {
        FileDescriptor parent(
            openat(up.IsOpen() ? up.Get() : fd->Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        if (!parent.IsOpen() || fstat(parent.Get(), &st) != 0) {
            break;
        }
        const FolderId id{st.st_dev, st.st_ino};
        if (id == folder.m_ancestors.back()) {
            break;  // the root is its own parent
        }
        folder.m_ancestors.push_back(id);
        up = std::move(parent);
    }
    folder.m_pRoot = std::move(root);
    folder.m_fd = std::move(fd);
    return folder;
}

// Without the empty case an entry of the delivery itself would get a leading slash: "DATA" stays
// "DATA", and "X" in "DATA" becomes "DATA/X".
std::string SourceFolder::RelativeOf(const std::string& name) const {
    return m_strRelative.empty() ? name : m_strRelative + "/" + name;
}

std::optional<SourceFolder> SourceFolder::OpenSub(const std::string& name, DWORD& error,
                                                  bool* outside) const {
    if (outside != nullptr) {
        *outside = false;
    }
    SourceFolder sub;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // The plain open from the held folder serves ordinary subfolders; O_NOFOLLOW makes a link fail
    // here instead of being followed unchecked.
    int fd = openat(Get(), name.c_str(), flags | O_NOFOLLOW);
    int err = errno;
    if (fd < 0 && (err == ELOOP || err == ENOTDIR)) {
        // A link, or a swap for one: taken only where it stays inside the delivery.
        fd = detail::OpenBeneath(*m_pRoot, RelativeOf(name), flags, err);
    }
    auto held = std::make_shared<FileDescriptor>(fd);
    if (!held->IsOpen() || fstat(held->Get(), &sub.m_st) != 0) {
        if (outside != nullptr) {
            *outside = err == EXDEV;
        }
        // EXDEV is reported as access denied, the same error that Open gives for a folder outside
        // the delivery.
        error = err == EXDEV ? ERROR_ACCESS_DENIED : ErrorFromErrno(err);
        return std::nullopt;
    }
    sub.m_pRoot = m_pRoot;
    sub.m_fd = std::move(held);
    sub.m_strRelative = RelativeOf(name);
    // Itself first, then this folder's list. For a subfolder reached by a link these are the
    // folders of the walk, not its parents on disk, and that is what lets List notice a link
    // leading back up.
    sub.m_ancestors.reserve(m_ancestors.size() + 1);
    sub.m_ancestors.emplace_back(sub.m_st.st_dev, sub.m_st.st_ino);
    sub.m_ancestors.insert(sub.m_ancestors.end(), m_ancestors.begin(), m_ancestors.end());
    return sub;
}

bool SourceFolder::List(std::vector<SourceEntry>& entries, DWORD& error, bool withStatus) const {
    entries.clear();
    std::vector<std::string> names;
    std::vector<unsigned char> kinds;
    // names and kinds run in parallel: kinds[i] belongs to names[i], so neither may be filtered or
    // sorted alone.
    if (const int err = detail::ReadFolderNames(Get(), names, &kinds); err != 0) {
        error = ListingError(err);
        return false;
    }
    entries.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name == "." || name == "..") {
            continue;
        }
        SourceEntry entry;
        // Only a sure DT_REG takes the short way; links, folders and entries of unknown kind are
        // looked at in full even without withStatus.
        if (!withStatus && kinds[i] == DT_REG) {
            // Its status is read when it is opened; the kind is all the walk needs of it.
            entry.described = false;
            // A made-up mode, regular and writable by its owner, whatever the file's real
            // permissions are.
            entry.own.st_mode = S_IFREG | S_IWUSR;
            entry.target = entry.own;
            detail::FillFindData(entry.own, name, true, &entry.data);
            entries.push_back(std::move(entry));
            continue;
        }
        if (fstatat(Get(), name.c_str(), &entry.own, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // vanished meanwhile
        }
        Describe(*m_pRoot, RelativeOf(name), entry);
        // A link that was reached shows its target's status; one that dangles or leads outside
        // shows its own.
        const struct stat& shown =
            entry.link && !entry.dangling && !entry.outside ? entry.target : entry.own;
        bool asFolder = true;
        if (S_ISDIR(shown.st_mode)) {
            const FolderId id{shown.st_dev, shown.st_ino};
            // A folder met again on its own way down loses the folder bit. In "a/b", a link to
            // ".." leads to "a", which is among the ancestors, so a walk that goes by the bit does
            // not descend forever.
            asFolder = std::find(m_ancestors.begin(), m_ancestors.end(), id) == m_ancestors.end();
        }
        detail::FillFindData(shown, name, asFolder, &entry.data);
        entries.push_back(std::move(entry));
    }
    // The keys point at names held inside entries, so entries must stay untouched until the order
    // is known.
    std::vector<const char*> keyed;
    keyed.reserve(entries.size());
    for (const SourceEntry& entry : entries) {
        keyed.push_back(entry.data.cFileName);
    }
    const std::vector<std::size_t> order = detail::SearchOrder(keyed);
    std::vector<SourceEntry> sorted;
    sorted.reserve(entries.size());
    // The order holds indexes: 2, 0, 1 puts entries[2] first. Each index is moved from, so it may
    // occur only once.
    for (const std::size_t i : order) {
        sorted.push_back(std::move(entries[i]));
    }
    entries = std::move(sorted);
    return true;
}

// The caller owns the descriptor returned and must close it. O_NONBLOCK keeps a named pipe from
// stalling the open before the check of its kind turns it away.
int SourceFolder::OpenFile(const std::string& name, struct stat& st, int& err) const {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = openat(Get(), name.c_str(), flags | O_NOFOLLOW);
    err = errno;
    // ELOOP is what O_NOFOLLOW answers for a link as the last name; only then is the confined
    // lookup tried.
    if (fd < 0 && err == ELOOP) {
        fd = detail::OpenBeneath(*m_pRoot, RelativeOf(name), flags, err);
    }
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Zero tells the caller that the entry was opened but is not a regular file, as distinct
        // from an errno of the open.
        err = 0;
        return -1;
    }
    return fd;
}

int SourceFolder::StatEntry(const std::string& name, struct stat& st) const {
    if (fstatat(Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (!S_ISLNK(st.st_mode)) {
        return 0;
    }
    // st holds the link's own status until the target's replaces it, so after a failed lookup it
    // still describes the link.
    int err = 0;
    const FileDescriptor reached(
        detail::OpenBeneath(*m_pRoot, RelativeOf(name), O_PATH | O_CLOEXEC, err));
    if (!reached.IsOpen()) {
        return err;
    }
    return fstat(reached.Get(), &st) == 0 ? 0 : errno;
}

namespace detail {

std::optional<std::string> PlaceBelowByClimbing(const SourceRoot& root, int folder) {
    struct stat top;
    if (fstat(root.Get(), &top) != 0) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    // A duplicate, because the climb closes its descriptors as it goes while the folder's own
    // belongs to the caller.
    FileDescriptor current(dup(folder));
    for (int level = 0; current.IsOpen() && level < 4096; ++level) {
        struct stat here;
        if (fstat(current.Get(), &here) != 0) {
            return std::nullopt;
        }
        // Device and inode together identify the root. The names were gathered from the bottom up,
        // so they are joined backwards: "c", "b" gives "b/c".
        if (here.st_dev == top.st_dev && here.st_ino == top.st_ino) {
            std::string path;
            for (auto name = names.rbegin(); name != names.rend(); ++name) {
                path += (path.empty() ? "" : "/") + *name;
            }
            return path;
        }
        FileDescriptor parent(openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above;
        std::vector<std::string> entries;
        if (!parent.IsOpen() || fstat(parent.Get(), &above) != 0 ||
            (above.st_dev == here.st_dev && above.st_ino == here.st_ino) ||
            detail::ReadFolderNames(parent.Get(), entries) != 0) {
            return std::nullopt;  // the file system's root reached, or no way up
        }
        // The name is found by each entry's status and not by the inode in the folder's record,
        // which at a mount point is that of the covered folder.
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const std::string& n) {
            struct stat st;
            return n != "." && n != ".." &&
                   fstatat(parent.Get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   st.st_dev == here.st_dev && st.st_ino == here.st_ino;
        });
        if (found == entries.end()) {
            return std::nullopt;
        }
        names.push_back(*found);
        current = std::move(parent);
    }
    return std::nullopt;
}

int OpenBeneath(const SourceRoot& root, const std::string& relative, int flags, int& err) {
    // Kernels before 5.6 lack openat2; the lookups by components then serve.
    static std::atomic<bool> missing{false};
    // Relaxed order is enough: the flag guards no other data, and a thread that has not seen it
    // yet merely makes one more failing call.
    if (!missing.load(std::memory_order_relaxed)) {
        struct open_how how = {};
        how.flags = std::uint64_t(flags);
        // The kernel refuses with EXDEV a step that leaves the root, also by ".." or an absolute
        // link, and does not pass through the magic links of /proc.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        // An empty path would fail with ENOENT; "." names the root itself.
        const char* path = relative.empty() ? "." : relative.c_str();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const long fd = syscall(SYS_openat2, root.Get(), path, &how, sizeof how);
            if (fd >= 0) {
                return int(fd);
            }
            err = errno;
            if (err != EAGAIN) {
                break;  // EAGAIN: a rename raced the lookup
            }
        }
        // ENOSYS is a kernel without the call, EPERM a typical answer of a sandbox's call filter.
        // Either is remembered for the whole process, so later lookups go straight to the
        // components.
        if (err == ENOSYS || err == EPERM) {
            missing.store(true, std::memory_order_relaxed);
        } else if (err != EXDEV && err != EAGAIN) {
            return -1;
        }
        // EXDEV also for an absolute link that names a place inside: the components decide.
    }
    return OpenBeneathByComponents(root, relative, flags, err);
}

int OpenBeneathByComponents(const SourceRoot& root, const std::string& relative, int flags,
                            int& err) {
    std::vector<FileDescriptor> way;  // the folders from the root down to the one at hand
    // way closes what it holds on return, so it gets a duplicate and the root's descriptor stays
    // open.
    way.emplace_back(dup(root.Get()));
    if (!way.back().IsOpen()) {
        err = errno;
        return -1;
    }
    std::deque<std::string> pending = detail::HostComponents(relative);
    if (pending.empty()) {
        pending.emplace_back(".");
    }
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        // A "." on the way changes nothing, but as the last name it must be opened, since that
        // open applies the caller's flags.
        if (name == "." && !last) {
            continue;
        }
        // Going up means dropping the last held folder, not opening "..", so a folder moved
        // meanwhile cannot lead out of the root. With only the root held, there is nothing above
        // to go to.
        if (name == "..") {
            if (way.size() == 1) {
                err = EXDEV;
                return -1;
            }
            way.pop_back();
            // A path ending in ".." still needs a final open: "a/.." enters a, drops it, then
            // opens "." in the root with the caller's flags.
            if (last) {
                pending.emplace_back(".");
            }
            continue;
        }
        const int at = way.back().Get();
        // Folders on the way are opened for passage only; the caller's flags apply to the last
        // name alone. No name is opened through a link, so each link comes to the code below.
        const int fd = openat(at, name.c_str(),
                              (last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW);
        if (fd >= 0 && !((flags & O_PATH) != 0 && last)) {
            if (last) {
                return fd;
            }
            way.emplace_back(fd);
            continue;
        }
        struct stat st;
        if (fd >= 0) {
            // An O_PATH open of the last name opens a link itself: look at what it opened.
            if (fstat(fd, &st) == 0 && !S_ISLNK(st.st_mode)) {
                return fd;
            }
            close(fd);
        } else {
            err = errno;
            // Both errors can stand for a link, so the entry itself is asked. A plain file in the
            // middle of a path ends here with ENOTDIR.
            if ((err != ELOOP && err != ENOTDIR) ||
                fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
                return -1;
            }
        }
        // Counted over the whole lookup, so links that point at each other end: 40 are followed,
        // the next one fails.
        if (++links > kMaxLinks) {
            err = ELOOP;
            return -1;
        }
        const std::string text = LinkText(at, name.c_str());
        if (text.empty()) {
            err = ENOENT;
            return -1;
        }
        std::deque<std::string> parts = detail::HostComponents(text);
        if (text[0] == '/') {
            const std::string& base = root.Real();
            // With root "/srv/cd", "/srv/cd/data" is within and "/srv/cdrom" is not, for want of a
            // slash after the base. When the root's path is unknown, an absolute link counts as
            // outside.
            const bool within = !base.empty() && (text == base || base == "/" ||
                                                  (text.size() > base.size() &&
                                                   text.compare(0, base.size(), base) == 0 &&
                                                   text[base.size()] == '/'));
            if (!within) {
                err = EXDEV;
                return -1;
            }
            // An absolute link starts over from the held root, with the root's own path cut off:
            // "/srv/cd/data" leaves "data".
            way.resize(1);
            parts = detail::HostComponents(base == "/" ? text : text.substr(base.size()));
        }
        if (parts.empty()) {
            parts.emplace_back(".");
        }
        // The link's parts go before the names still waiting: "link/x", with link leading to
        // "a/b", continues as "a", "b", "x". They pass the same checks, links among them included.
        pending.insert(pending.begin(), parts.begin(), parts.end());
    }
    err = ENOENT;
    return -1;
}

int ReadFolderNames(int folderFd, std::vector<std::string>& names,
                    std::vector<unsigned char>* kinds) {
    names.clear();
    if (kinds != nullptr) {
        kinds->clear();
    }
    // A descriptor of its own: the folder's is left where it was, and read from the start.
    const FileDescriptor folder(openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        return errno;
    }
    // The kernel's records are read as they come, so that every read's failure is seen: one
    // after some names has been taken for the end of the folder.
    struct Record {
        // The layout of the kernel's 64-bit directory record, read in place; order and widths of
        // the fields must not change. The name runs on past its one declared character, up to its
        // zero byte.
        std::uint64_t inode;
        std::int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    alignas(Record) char buffer[32768];
    for (;;) {
        const long n = syscall(SYS_getdents64, folder.Get(), buffer, sizeof buffer);
        // Zero bytes is the end of the folder and the only success; a later error returns its
        // errno although names already holds entries.
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        for (long at = 0; at < n;) {
            const auto* record = reinterpret_cast<const Record*>(buffer + at);
            names.emplace_back(record->name);
            if (kinds != nullptr) {
                kinds->push_back(record->type);
            }
            // Records differ in length, so the step is the length that each one states.
            at += record->length;
        }
    }
}

}  // namespace detail

}  // namespace win
