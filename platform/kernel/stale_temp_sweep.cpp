#include "platform/kernel/stale_temp_sweep.h"

#include <dirent.h>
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

}  // namespace

std::string TempNameStem(const std::string& folder, const std::string& name) {
    return folder + "/." + name.substr(0, kMaxNameInTemp) + std::string(kTempMarker) +
           std::to_string(getpid()) + "-";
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

}  // namespace win::detail
