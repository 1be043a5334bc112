// An installation over an older one, killed with SIGKILL at random moments: after each kill
// every target holds the old or the new bytes, whole; a last run completes and leaves no
// temporary file. The files are large, so that kills land in the middle of one. The kills are
// dealt out to rounds that run as tests of their own, side by side.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "tests/support/random_bytes.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr int kKillsPerRound = 10;  // 50 kills in all
// A round whose kills all fell before the first file or after the last (its run slower or faster
// than the timed one, under the load of the rounds beside it) goes on, up to this many.
constexpr int kMostKillsPerRound = 40;
constexpr int kFiles = 3;
constexpr std::size_t kNewSize = 6 << 20;
constexpr std::size_t kOldSize = 4 << 20;

class KillTest : public EngineTest, public ::testing::WithParamInterface<int> {
  protected:
    // Starts the copy of $HOME/src into C:\dest in a process of its own; -1 when it could not
    // start, which the caller must check before it signals: kill(0) would hit its own group.
    static pid_t StartInstall(bool bCompressed) {
        const char* helper = std::getenv("KILL_INSTALL_HELPER");
        if (helper == nullptr) {
            ADD_FAILURE() << "KILL_INSTALL_HELPER names no helper program";
            return -1;
        }
        std::string program = helper;
        std::string mode = bCompressed ? "compressed" : "plain";
        std::string dest = "C:\\dest";
        char* argv[] = {program.data(), mode.data(), dest.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, (Home() / "src").c_str());
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0) << program;
        return error == 0 ? pid : -1;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return status;
    }

    static std::vector<fs::path> TemporaryFiles() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(Home() / "dest")) {
            if (entry.path().filename().string().find(".setup-partial-") != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

TEST_P(KillTest, EveryTargetIsOldOrNewAfterEachKill) {
    const int round = GetParam();
    std::mt19937_64 random(20261222 + round);
    std::vector<std::string> oldBytes;
    std::vector<std::string> newBytes;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        names.push_back("Chapter " + std::to_string(i) + "/data.bin");
        newBytes.push_back(RandomBytes(kNewSize, random()));
        oldBytes.push_back(RandomBytes(kOldSize, random()));
        Write("src/" + names[i], newBytes[i]);
    }
    // The plain copy reads the files as they are; the expansion copies a file that is not in
    // SZDD form as it is, through its own writer: both ways of writing are killed.
    auto writeOldInstall = [&] {
        for (int i = 0; i < kFiles; ++i) {
            Write("dest/" + names[i], oldBytes[i]);
        }
    };
    // The shorter of two whole runs: one slowed by the load of the rounds beside it would spread
    // the kills past the end of the others.
    long wholeUs = 0;
    for (int run = 0; run < 2; ++run) {
        writeOldInstall();
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = StartInstall(false);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(Wait(pid), 0);
        const auto whole = std::chrono::steady_clock::now() - started;
        const long us = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
        wholeUs = run == 0 ? us : std::min(wholeUs, us);
    }

    int nMixed = 0;
    for (int kill = 0; kill < kKillsPerRound || (nMixed == 0 && kill < kMostKillsPerRound);
         ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        writeOldInstall();
        const pid_t pid = StartInstall(kill % 2 == 1);
        ASSERT_GT(pid, 0);
        // At random within the kill's own tenth of a whole run, so that every round's kills
        // spread over the whole run, from its start to its end.
        const long sliceUs = wholeUs / kKillsPerRound + 1;
        std::this_thread::sleep_for(
            std::chrono::microseconds(kill % kKillsPerRound * sliceUs + long(random() % sliceUs)));
        ::kill(pid, SIGKILL);
        Wait(pid);
        int nNew = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string bytes = Read("dest/" + names[i]);
            const bool bOld = bytes == oldBytes[i];
            const bool bNew = bytes == newBytes[i];
            EXPECT_TRUE(bOld || bNew) << names[i] << ": " << bytes.size() << " bytes, torn";
            nNew += bNew;
        }
        nMixed += nNew > 0 && nNew < kFiles;
    }
    // Some kills came between the first file and the last, so not all at the edges.
    EXPECT_GT(nMixed, 0) << "a whole run took " << wholeUs << " us";

    writeOldInstall();
    const pid_t last = StartInstall(true);
    ASSERT_GT(last, 0);
    ASSERT_EQ(Wait(last), 0);
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_TRUE(Read("dest/" + names[i]) == newBytes[i]) << names[i];
    }
    EXPECT_TRUE(TemporaryFiles().empty());
}

// Killed mid-copy, the log holds a whole line for every entry done before the kill, each true of
// the tree, and no outcome.
TEST_F(KillTest, TheLogOfAKilledRunHoldsWhatWasDone) {
    constexpr int kSmallFiles = 400;
    constexpr std::size_t kSmallSize = 64 << 10;
    std::vector<std::string> bytes;
    for (int i = 0; i < kSmallFiles; ++i) {
        bytes.push_back(RandomBytes(kSmallSize, 7 + i));
        Write("src/f" + std::to_string(i) + ".bin", bytes.back());
    }
    fs::create_directories(Home() / "dest");
    const fs::path logs = Home() / "state/Setup";
    setenv("XDG_STATE_HOME", (Home() / "state").c_str(), 1);
    const pid_t pid = StartInstall(false);
    ASSERT_GT(pid, 0);
    // Until a tenth of the files are logged, then at once.
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        if (fs::is_directory(logs) && !fs::is_empty(logs)) {
            text = Read(fs::relative(fs::directory_iterator(logs)->path(), Home()));
            if (std::count(text.begin(), text.end(), '\n') > 10 + kSmallFiles / 10) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ::kill(pid, SIGKILL);
    Wait(pid);
    ASSERT_TRUE(fs::is_directory(logs));
    text = Read(fs::relative(fs::directory_iterator(logs)->path(), Home()));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a line cut short";
    EXPECT_EQ(text.find("outcome: "), std::string::npos) << "the run was not killed mid-copy";
    int copied = 0;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.rfind("copied: f", 0) != 0) {
            continue;
        }
        ++copied;
        const std::string name = line.substr(8, line.find(" -> ") - 8);
        const int index = std::stoi(name.substr(1));
        EXPECT_EQ(line, "copied: " + name + " -> C:\\dest\\" + name + ", " +
                            std::to_string(kSmallSize) + " bytes");
        EXPECT_TRUE(Read("dest/" + name) == bytes[index]) << name;
    }
    EXPECT_GE(copied, kSmallFiles / 10);
    EXPECT_LT(copied, kSmallFiles) << "every file was done before the kill";
}

INSTANTIATE_TEST_SUITE_P(Rounds, KillTest, ::testing::Range(0, kRounds),
                         [](const auto& info) { return "Round" + std::to_string(info.param); });

}  // namespace
