#include "tests/support/mscompress.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the tool on the file without a shell, so that no name needs quoting; its report of
// what it did goes to /dev/null, its complaints stay on stderr.
void RunMscompress(const fs::path& plain) {
    const char* tool = std::getenv("MSCOMPRESS");
    if (tool == nullptr || *tool == '\0') {
        throw std::runtime_error("MSCOMPRESS names the compressor; setup_add_test's ENV sets it");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string toolArg = tool;
    std::string plainArg = plain.string();
    char* argv[] = {toolArg.data(), plainArg.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error(std::string("cannot start ") + tool);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string(tool) + " failed on " + plainArg);
    }
}

}  // namespace

fs::path MscompressBeside(const fs::path& plain) {
    RunMscompress(plain);
    return plain.string() + "_";
}

void MscompressInPlace(const fs::path& plain) {
    fs::rename(MscompressBeside(plain), plain);
}
