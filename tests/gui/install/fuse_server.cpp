/*
 * Checks whether this machine can serve a FUSE folder, and runs one Python server process for such
 * a folder. Start spawns the server and polls until a given file shows through the mount; Stop
 * detaches the mount, then ends and reaps the process. Both share the process id, where 0 means
 * there is nothing to stop.
 */
#include "fuse_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

std::string MissingForFuse() {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        return "/dev/fuse is not usable here";
    }
    // The module may be installed as fusepy or as fuse, and either will do; only the exit status
    // counts.
    const int status = std::system(
        "/usr/bin/python3 -c 'try: from fusepy import FUSE\n"
        "except ImportError: from fuse import FUSE' >/dev/null 2>&1");
    if (status != 0) {
        return "python3 cannot import fusepy (python3-fusepy)";
    }
    return "";
}

std::string FuseFolder::Start(const std::string& script, const fs::path& mountPoint,
                              const std::vector<std::string>& arguments, const std::string& shown) {
    const char* source = std::getenv("SETUP_SOURCE_DIR");
    if (source == nullptr) {
        return "SETUP_SOURCE_DIR is not set";
    }
    const std::string path = std::string(source) + "/tests/gui/install/" + script;
    std::vector<std::string> words = {"/usr/bin/python3", path, mountPoint.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of words, which must stay unchanged until the spawn; the
    // list has to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&m_server, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        m_server = 0;
        return "cannot start " + path;
    }
    m_mountPoint = mountPoint;
    // 500 rounds of 10 ms make the 5 s. After a timeout the process id stays set, so Stop still
    // cleans up.
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(mountPoint / shown)) {
            return "";
        }
        int status = 0;
        if (waitpid(m_server, &status, WNOHANG) == m_server) {
            m_server = 0;  // FUSE and the module are there: an early end is the script's fault
            return script + " ended before the folder was mounted (wait status " +
                   std::to_string(status) + ")";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "the FUSE folder did not appear within 5 s";
}

void FuseFolder::Stop() {
    // Clearing the id makes a second Stop, such as the destructor's, do nothing.
    if (m_server > 0) {
        umount2(m_mountPoint.c_str(), MNT_DETACH);
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
        m_server = 0;
    }
}
