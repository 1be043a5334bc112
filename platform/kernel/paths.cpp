/*
 * Translates paths between the Windows form and the host. A Windows path is first made absolute as
 * text, giving a drive and a list of components with "." and ".." already resolved; only then are
 * the components looked up on disk, exactly and, where that fails, through the cached folder
 * listings. Since ".." is resolved before the disk is asked, it drops the component written before
 * it, even one that is a symbolic link. The way back compares a host path with the home folder as
 * text. The home folder's two derived forms are remembered behind their own mutexes, and failures
 * to form a full path are reported through the last error.
 */
#include "platform/kernel/paths.h"

#include <sys/stat.h>
#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/kernel/current_dir.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/name_lookup.h"

namespace win {

namespace {

constexpr std::size_t kMaxPathLength = MAX_PATH - 1;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Plain ASCII ranges, so neither the locale nor a byte of a UTF-8 name can make a drive letter.
bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperDrive(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Applies the components of text (either separator) to parts, resolving "." and "..".
void AppendComponents(std::string_view text, std::vector<std::string>& parts) {
    // With parts empty, "a\.\b/..\c" leaves a and c. Empty components from doubled or leading
    // separators are skipped, and ".." with nothing left to drop is ignored, so a path cannot
    // climb above its root.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !IsSeparator(text[end])) {
            ++end;
        }
        const std::string_view part = text.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        pos = end + 1;
    }
}

// The character after the root must end the path or be a slash; otherwise "/home/user" would count
// as under "/home/u".
bool IsUnder(std::string_view path, std::string_view root) {
    if (root == "/") {
        return true;
    }
    return path.substr(0, root.size()) == root &&
           (path.size() == root.size() || path[root.size()] == '/');
}

// The home folder with its links resolved, remembered for the home folder it was made from.
std::string RealHome(const std::string& home) {
    static std::mutex mutex;
    static std::string cachedHome;
    static std::string cachedReal;
    std::lock_guard lock(mutex);
    // The links are resolved once for each change of home, so a link moved later is not noticed
    // while the text stays the same. If realpath fails, the home folder stands as given.
    if (home != cachedHome) {
        char buffer[PATH_MAX];
        cachedHome = home;
        cachedReal = realpath(home.c_str(), buffer) != nullptr ? std::string(buffer) : home;
    }
    return cachedReal;
}

// The home folder normalised, remembered for the text it was made from: every path on drive
// C: asks for it, several times.
std::string NormalizedHome(const char* home) {
    static std::mutex mutex;
    static std::string cachedHome;
    static std::string cachedNormal;
    std::lock_guard lock(mutex);
    // An empty cachedNormal means nothing is remembered yet, since NormalizeHost gives at least
    // "/".
    if (cachedNormal.empty() || cachedHome != home) {
        cachedHome = home;
        cachedNormal = detail::NormalizeHost(home);
    }
    return cachedNormal;
}

}  // namespace

std::optional<std::string> DriveRoot(char driveLetter) {
    switch (UpperDrive(driveLetter)) {
        case 'C': {
            const char* home = std::getenv("HOME");
            // A relative or unset $HOME leaves drive C: unmapped. The variable is read on every
            // call, so a change to it takes effect at once.
            if (home == nullptr || home[0] != '/') {
                return std::nullopt;
            }
            return NormalizedHome(home);
        }
        case 'Z':
            return std::string("/");
        default:
            return std::nullopt;
    }
}

bool IsSingleName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/") != std::string_view::npos) {
        return false;
    }
    // A host name such as "a:b" is refused too, because it would be read as drive A: and the name
    // b.
    return !(name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == ':');
}

std::optional<std::string> HostPath(std::string_view windowsPath) {
    std::optional<detail::ResolvedPath> resolved = detail::ResolveWindowsPath(windowsPath);
    if (!resolved) {
        return std::nullopt;
    }
    return std::move(resolved->host);
}

std::string WindowsPath(std::string_view hostPath) {
    return detail::FullPathOfHost(hostPath).Windows();
}

namespace detail {

std::string FullPath::Windows() const {
    std::string text{drive, ':'};
    if (parts.empty()) {
        text += '\\';
    }
    for (const std::string& part : parts) {
        text += '\\';
        text += part;
    }
    return text;
}

// Must stay in step with Windows(), whose length it gives without building the text: drive C with
// parts A and BC is 2 + 2 + 3 = 7, as in "C:\A\BC".
std::size_t FullPath::WindowsLength() const {
    std::size_t length = parts.empty() ? 3 : 2;  // "C:\\" or "C:" and the parts
    for (const std::string& part : parts) {
        length += 1 + part.size();
    }
    return length;
}

std::optional<FullPath> FullWindowsPath(std::string_view text) {
    // The text is measured as written, and the full path once more at the end: a short relative
    // name can become too long once the current folder is put before it.
    if (text.size() > kMaxPathLength) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    if (text.empty() || (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]))) {
        SetLastError(ERROR_PATH_NOT_FOUND);  // no path, or a network path: no drive
        return std::nullopt;
    }
    std::optional<FullPath> full;
    std::string_view rest = text;
    char mappedDrive = '\0';  // known to be mapped
    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
        const char drive = UpperDrive(text[0]);
        rest = text.substr(2);
        if (!DriveRoot(drive)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        mappedDrive = drive;
        // "C:\x" starts at the drive's root, while "C:x" starts at that drive's current folder.
        full = (!rest.empty() && IsSeparator(rest[0])) ? FullPath{drive, {}}
                                                       : DriveCurrentFolder(drive);
    } else {
        full = DriveCurrentFolder('\0');
        // "\x" takes only the drive from the current folder, not its components.
        if (full && IsSeparator(text[0])) {
            full->parts.clear();
        }
    }
    if (!full) {
        return std::nullopt;
    }
    AppendComponents(rest, full->parts);
    // A drive written in the text was checked above; one that came from the current folder is
    // checked here.
    if (full->drive != mappedDrive && !DriveRoot(full->drive)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    if (full->WindowsLength() > kMaxPathLength) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    return full;
}

// Home is tried as $HOME writes it and with its links resolved, since a host path may come in
// either form. If /home/u links to /data/u, both "/home/u/x" and "/data/u/x" become "C:\x".
FullPath FullPathOfHost(std::string_view hostPath) {
    const std::string path = NormalizeHost(hostPath);
    FullPath full{'Z', {}};
    std::string_view rest = path;
    if (const std::optional<std::string> home = DriveRoot('C')) {
        const std::string real = RealHome(*home);
        if (IsUnder(path, *home)) {
            full.drive = 'C';
            // A home of "/" has no prefix to cut off.
            rest = std::string_view(path).substr(*home == "/" ? 0 : home->size());
        } else if (IsUnder(path, real)) {
            full.drive = 'C';
            rest = std::string_view(path).substr(real == "/" ? 0 : real.size());
        }
    }
    AppendComponents(rest, full.parts);
    return full;
}

std::string NormalizeHost(std::string_view hostPath) {
    std::vector<std::string> parts;
    AppendComponents(hostPath, parts);
    std::string path;
    for (const std::string& part : parts) {
        path += '/';
        path += part;
    }
    return path.empty() ? std::string("/") : path;
}

std::optional<ResolvedPath> ResolveWindowsPath(std::string_view windowsPath) {
    const std::optional<FullPath> full = FullWindowsPath(windowsPath);
    if (!full) {
        return std::nullopt;
    }
    // FullWindowsPath succeeds only for a mapped drive, so the root is there to dereference.
    return ResolveNames(*DriveRoot(full->drive), full->parts);
}

// Joins the first count parts, which must not exceed parts.size(). A root of "/" is left out, or
// the result would begin with two slashes.
std::string JoinHost(const std::string& root, const std::vector<std::string>& parts,
                     std::size_t count) {
    std::size_t length = root.size();
    for (std::size_t i = 0; i < count; ++i) {
        length += 1 + parts[i].size();
    }
    std::string path;
    path.reserve(length);  // one allocation for the whole path
    if (root != "/") {
        path = root;
    }
    for (std::size_t i = 0; i < count; ++i) {
        path += '/';
        path += parts[i];
    }
    return path.empty() ? std::string("/") : path;
}

// Tries the whole path as written, then backs up to the deepest part that exists and walks down
// again, matching without case where the exact name is absent. With only "Docs" on disk,
// "docs/x.txt" backs up to the root, finds "Docs" and then looks for "x.txt" inside it.
ResolvedPath ResolveNames(const std::string& root, const std::vector<std::string>& parts) {
    auto join = [&](std::size_t count) { return JoinHost(root, parts, count); };
    auto child = [](const std::string& folder, const std::string& name) {
        return (folder == "/" ? "" : folder) + "/" + name;
    };
    ResolvedPath result;
    result.host = join(parts.size());
    struct stat st;
    // lstat, so that a link whose target is gone still counts as found; entry then describes the
    // link itself.
    if (!parts.empty() && lstat(result.host.c_str(), &st) == 0) {
        result.found = true;
        result.entry = st;
        return result;
    }
    // Only ENOENT is worth a search by case. After other errors, such as a refused permission, the
    // path is returned as written.
    if (parts.empty() || errno != ENOENT) {
        return result;
    }
    // Every component up to the deepest existing folder matched exactly; look up the rest.
    std::size_t known = parts.size() - 1;
    struct stat knownFolder;
    bool knownFolderFound = false;
    // Ends at the root at the latest, whether or not that exists; knownFolderFound tells which.
    while (!(knownFolderFound = stat(join(known).c_str(), &knownFolder) == 0) && known > 0) {
        --known;
    }
    std::string path = join(known);
    std::size_t i = known;
    for (; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // The whole path was looked up first: its last component is known to be missing.
        const bool missing = last && i == known;
        std::string candidate = child(path, parts[i]);
        if (!missing && lstat(candidate.c_str(), &st) == 0) {
            path = std::move(candidate);
            continue;
        }
        if (!missing && errno != ENOENT) {
            break;
        }
        // The status from the loop above belongs to join(known), so it serves only the first step;
        // deeper folders are asked afresh.
        const FolderStamp stamp =
            i == known && knownFolderFound ? StampFrom(knownFolder) : StampOf(path);
        const std::optional<std::string> found = FindNameIgnoringCase(path, stamp, parts[i]);
        if (!found) {
            // True only when the last component alone is absent. folder then holds the parent's
            // stamp from before any change, the kind NoteNameAdded needs as its before.
            result.missing = last;
            result.folder = stamp;
            break;
        }
        path = child(path, *found);
    }
    // The component that was not found and those after it are added as written.
    for (; i < parts.size(); ++i) {
        path = child(path, parts[i]);
    }
    result.host = std::move(path);
    return result;
}

std::string HostParent(const std::string& hostPath) {
    const std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return "/";
    }
    return hostPath.substr(0, slash);
}

std::string HostBaseName(const std::string& hostPath) {
    const std::size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Unlike AppendComponents, splits at "/" alone and keeps "." and "..", so a backslash within a
// host name survives.
std::deque<std::string> HostComponents(const std::string& hostPath) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= hostPath.size()) {
        // Without a further slash, find gives npos, min turns it into the size, and start then
        // passes the end and stops the loop.
        const std::size_t slash = std::min(hostPath.find('/', start), hostPath.size());
        if (slash > start) {
            parts.emplace_back(hostPath.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return parts;
}

// ENOENT does not say what is absent: an existing parent folder means the file, anything else
// means the path.
DWORD MissingNameError(const std::string& hostPath) {
    struct stat st;
    const std::string parent = HostParent(hostPath);
    return (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND
                                                                   : ERROR_PATH_NOT_FOUND;
}

// err is passed in as a value because the stat in MissingNameError may overwrite errno. The FALSE
// lets a caller return the call directly.
BOOL FailWithErrno(int err, const std::string& hostPath) {
    SetLastError(err == ENOENT ? MissingNameError(hostPath) : ErrorFromErrno(err));
    return FALSE;
}

// Ends because HostParent shortens the path down to "/", which is returned without being checked.
std::string NearestExistingFolder(const std::string& hostPath) {
    std::string path = hostPath;
    struct stat st;
    while (path != "/" && !(stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        path = HostParent(path);
    }
    return path;
}

}  // namespace detail

}  // namespace win
