#include "platform/kernel/stale_temp_sweep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/source_tree.h"

namespace win::detail {
namespace {

// Temporary files are named ".<name>.setup-partial-<pid>-XXXXXX", so that a later run can tell
// whose they were and how old they are.
constexpr std::string_view kTempMarker = ".setup-partial-";
// A temporary file untouched this long is stale even when its pid runs (reused, or a pid of
// another host or namespace); a live writer touches its file with every write.
constexpr time_t kStaleSeconds = 10 * 60;
// Keeps the temporary name within NAME_MAX whatever the target's name.
constexpr std::size_t kMaxNameInTemp = 128;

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

// Removes the stale temporary files of the open folder, listed and unlinked through it.
void SweepFolder(int folderFd) {
    std::vector<std::string> names;
    ReadFolderNames(folderFd, names);  // a listing cut short leaves some for the next run
    for (const std::string& name : names) {
        const pid_t pid = PidOfTempName(name);
        struct stat st;
        if (pid <= 0 || fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && IsStale(pid, st)) {
            unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

}  // namespace

std::string TempName(const std::string& name) {
    return "." + name.substr(0, kMaxNameInTemp) + std::string(kTempMarker) +
           std::to_string(getpid()) + "-";
}

std::string TempNameStem(const std::string& folder, const std::string& name) {
    return folder + "/" + TempName(name);
}

// A folder of many files is not listed again for every file.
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
    const FileDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen()) {
        SweepFolder(dir.Get());
    }
}

void SweepStaleTempsIn(int folderFd) {
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> swept;
    struct stat st;
    if (fstat(folderFd, &st) != 0) {
        return;
    }
    {
        std::lock_guard lock(mutex);
        if (!swept.emplace(st.st_dev, st.st_ino).second) {
            return;
        }
    }
    SweepFolder(folderFd);
}

}  // namespace win::detail
