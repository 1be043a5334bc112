/*
 * Runs useradd and userdel to make and remove a throwaway account, and switches a process over to
 * it. Create stores the name and ids that the destructor and BecomeUser use, so it has to return
 * an empty string first: until then both ids are 0, which is root. AsUser forks, so the caller
 * keeps its own powers.
 */
#include "tests/support/temporary_user.h"

#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <vector>

extern char** environ;

namespace {

// Runs the tool without a shell; true when it ends with status 0.
bool RunTool(std::vector<std::string> words) {
    // The pointers reach into words, which must not change until the spawn is done. posix_spawn
    // searches no PATH, so the first word has to be a full path.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* kUseradd = "/usr/sbin/useradd";
constexpr const char* kUserdel = "/usr/sbin/userdel";

}  // namespace

TemporaryUser::~TemporaryUser() {
    if (!m_name.empty()) {
        RunTool({kUserdel, m_name});
    }
}

std::string TemporaryUser::Create(std::string_view role) {
    if (geteuid() != 0) {
        return "adding a user needs root";
    }
    if (access(kUseradd, X_OK) != 0 || access(kUserdel, X_OK) != 0) {
        return "useradd and userdel are not here";
    }
    // The process id keeps side-by-side tests apart, the random part a name left by a killed run.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%x", static_cast<unsigned>(std::random_device()()));
    const std::string name = "setup-" + std::string(role) + "-" + std::to_string(getpid()) + "-" +
                             std::string(suffix).substr(0, 4);
    if (!RunTool({kUseradd, "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                  "/usr/sbin/nologin", "--user-group", name})) {
        return "useradd could not add " + name;
    }
    // Stored before the lookup, so that the destructor removes the account even when the lookup
    // fails.
    m_name = name;
    const struct passwd* entry = getpwnam(name.c_str());
    if (entry == nullptr) {
        return "useradd added " + name + ", yet it cannot be looked up";
    }
    m_uid = entry->pw_uid;
    m_gid = entry->pw_gid;
    return "";
}

bool BecomeUser(const TemporaryUser& user) {
    // The groups go first: once setuid has given up root, setgroups and setgid are refused.
    return setgroups(0, nullptr) == 0 && setgid(user.Gid()) == 0 && setuid(user.Uid()) == 0;
}

int AsUser(const TemporaryUser& user, const std::function<int()>& action) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        // Only eight bits reach the parent, and 0xff is kept for failure: 13 comes back as 13, but
        // 255 as -1. _exit keeps the child from running the parent's exit handlers.
        _exit(BecomeUser(user) ? action() & 0xff : 0xff);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status) == 0xff ? -1 : WEXITSTATUS(status);
}
