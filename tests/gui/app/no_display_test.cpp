// The program itself, started where it has no display: one line on stderr that says why, and
// the exit status for it, before Qt could abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/display_check.h"

namespace {

struct Outcome {
    int status = -1;
    std::string strErr;
};

// Runs the program with exactly the given environment, in the test's folder.
Outcome RunSetup(std::vector<std::string> environment) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    std::vector<char*> env;
    for (std::string& entry : environment) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);
    char program[] = SETUP_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    Outcome outcome;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
        outcome.strErr.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return std::string("HOME=") + (home != nullptr ? home : "/tmp");
}

TEST(NoDisplayTest, WithoutAnyDisplayItSaysSoAndEnds) {
    const Outcome outcome = RunSetup({Home(), "PATH=/usr/bin:/bin"});
    EXPECT_EQ(outcome.status, win::kNoDisplayStatus);
    EXPECT_EQ(outcome.strErr,
              "Setup: there is no display to show its windows on: neither DISPLAY nor "
              "WAYLAND_DISPLAY is set\n");
}

TEST(NoDisplayTest, AnXDisplayWhereNothingListensIsNamed) {
    // Display 4799 is one no test and no server here uses.
    ASSERT_NE(access("/tmp/.X11-unix/X4799", F_OK), 0);
    const Outcome outcome = RunSetup({Home(), "PATH=/usr/bin:/bin", "DISPLAY=:4799"});
    EXPECT_EQ(outcome.status, win::kNoDisplayStatus);
    EXPECT_EQ(outcome.strErr,
              "Setup: the X display :4799 (DISPLAY) cannot be reached: no X server answers "
              "there\n");
}

}  // namespace
