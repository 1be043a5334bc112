/*
 * Chooses the folder for a run's log, creates a new file there and appends lines to it with no
 * buffer in between. CreateIn sets descriptor and path together, so a LogFile that is not open
 * also has an empty path.
 */
#include "platform/kernel/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/kernel/errors.h"

namespace win {

namespace {

bool MakeFolders(const std::string& folder) {
    // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b" once no slash is left.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            SetLastError(ErrorFromErrno(errno));
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

}  // namespace

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return state;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state";
    }
    return {};
}

LogFile LogFile::CreateIn(const std::string& folder, const std::string& stem,
                          const std::string& ext) {
    LogFile file;
    if (folder.empty() || folder[0] != '/' || !MakeFolders(folder)) {
        return file;
    }
    for (int n = 1; n < 100; ++n) {
        const std::string path =
            folder + "/" + stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ext;
        // O_EXCL checks and creates in one step, so two runs starting together cannot share a
        // file.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file.m_fd = FileDescriptor(fd);
            file.m_strPath = path;
            return file;
        }
        // Only a taken name is worth another number, up to stem-99.
        if (errno != EEXIST) {
            break;
        }
    }
    SetLastError(ErrorFromErrno(errno));
    return file;
}

bool LogFile::WriteLine(std::string_view line) const {
    std::string whole(line);
    whole += '\n';
    return WriteLines(whole);
}

bool LogFile::WriteLines(std::string_view lines) const {
    std::size_t done = 0;
    while (done < lines.size()) {
        // A short write continues where it stopped: after 60 of 100 bytes, the next call offers
        // the remaining 40.
        const ssize_t n = write(m_fd.Get(), lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            SetLastError(ErrorFromErrno(n < 0 ? errno : ENOSPC));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace win
