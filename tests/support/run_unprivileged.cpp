// Linked into a test program whose cases must run without root's powers: permission bits stop
// nothing for root (as CI runs), so under root the program starts again as nobody, through
// setpriv, before anything else of it runs. Where that is impossible it goes on as root, and
// the cases that need an unprivileged user skip (RunsUnprivileged).
#include "tests/support/run_unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kMark = "SETUP_TEST_UNPRIVILEGED";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// Whether nobody could run this program from here: a clone below a folder that only root may
// enter (/root is 0700) would otherwise make setpriv fail after the exec, and with it the
// program, so that its cases could not even be listed.
bool NobodyCanRun(const char* self) {
    const struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
                             setuid(nobody->pw_uid) == 0;
        _exit(dropped && access(self, X_OK) == 0 && access(".", X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Priority 101: before every other initialiser, so that nothing is made as root first.
__attribute__((constructor(101))) void StartAgainAsNobody() {
    if (geteuid() != 0 || getenv(kMark) != nullptr) {
        return;
    }
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0 || access(kSetpriv, X_OK) != 0 || !NobodyCanRun(self)) {
        return;
    }
    std::vector<std::string> args = {
        kSetpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", self};
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    bool bProgramName = true;
    for (std::string arg; std::getline(cmdline, arg, '\0'); bProgramName = false) {
        if (!bProgramName) {
            args.push_back(arg);
        }
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    setenv(kMark, "1", 1);
    execv(kSetpriv, argv.data());
    unsetenv(kMark);
}

}  // namespace

bool RunsUnprivileged() {
    return geteuid() != 0;
}
