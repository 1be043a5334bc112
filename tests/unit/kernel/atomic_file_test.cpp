/*
 * Drives win::AtomicFile through Open, Write and then Commit, Abort or plain destruction in a
 * scratch folder, and looks at the target and the leftover temporaries between steps. The rule
 * under test is that a target holds either its old bytes or the complete new ones. Failed opens, a
 * failed rename and a full disk must keep that rule too, and Open also clears away temporaries
 * that earlier runs left in the folder.
 */
#include "platform/kernel/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/kernel/errors.h"
#include "tests/unit/kernel/lz_test_support.h"

namespace {
using namespace lztest;

TEST(AtomicFile, TargetChangesOnlyAtCommitAndGetsTimeAndMode) {
    ScratchFolder dir("lz-test");
    const std::string target = dir / "notes.txt";
    WriteBytes(target, ToBytes("old"));

    win::AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("new contents", 12));
    EXPECT_EQ(ReadBytes(target), ToBytes("old"));
    // Unnamed where the file system offers it, else a dot name that says whose it is.
    auto temps = TempFilesIn(dir.Path());
    ASSERT_LE(temps.size(), 1u);
    if (!temps.empty()) {
        // rfind with start 0 matches only at the beginning, so this is a prefix test; what follows
        // the last dash is left open.
        EXPECT_EQ(temps[0].rfind(".notes.txt.setup-partial-" + std::to_string(getpid()) + "-", 0),
                  0u);
    }
    struct stat st;
    // Asked through the descriptor because an unnamed file has no path to stat. Until Commit sets
    // the final mode, only the owner may read the partial contents.
    ASSERT_EQ(fstat(file.Descriptor(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The quarter second shows that Commit keeps the nanoseconds and not just whole seconds.
    const struct timespec when = {1'000'000'000, 250'000'000};
    ASSERT_TRUE(file.Commit(&when, 0640));
    EXPECT_EQ(ReadBytes(target), ToBytes("new contents"));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, when.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, when.tv_nsec);
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
}

TEST(AtomicFile, UncommittedFileLeavesTargetWholeAndNoTemporary) {
    ScratchFolder dir("lz-test");
    const std::string target = dir / "a.bin";
    WriteBytes(target, ToBytes("keep me"));
    {
        // Leaves its scope with neither Commit nor Abort, so the destructor has to discard the
        // bytes.
        win::AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write("partial", 7));
    }
    win::AtomicFile aborted;
    ASSERT_TRUE(aborted.Open(dir / "new.bin"));
    aborted.Abort();
    EXPECT_EQ(ReadBytes(target), ToBytes("keep me"));
    EXPECT_FALSE(Exists(dir / "new.bin"));
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
}

TEST(AtomicFile, PlantedSymlinkIsReplacedNotWrittenThrough) {
    ScratchFolder dir("lz-test");
    const std::string victim = dir / "victim";
    const std::string target = dir / "target";
    WriteBytes(victim, ToBytes("victim"));
    ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);

    win::AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("mine", 4));
    ASSERT_TRUE(file.Commit(nullptr, 0644));
    struct stat st;
    // lstat, since stat would follow a surviving link and report the victim as a regular file.
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadBytes(target), ToBytes("mine"));
    EXPECT_EQ(ReadBytes(victim), ToBytes("victim"));
}

TEST(AtomicFile, FailuresGiveTheirErrorAndLeaveNothing) {
    ScratchFolder dir("lz-test");
    // One object serves all three attempts, so a failed Open must leave it fit for another.
    win::AtomicFile file;
    EXPECT_FALSE(file.Open(dir / "missing/x"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);

    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    EXPECT_FALSE(file.Open(dir / "folder"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);

    // A folder that takes the target's name while the file is written makes the rename fail.
    ASSERT_TRUE(file.Open(dir / "late"));
    ASSERT_EQ(mkdir((dir / "late").c_str(), 0755), 0);
    WriteBytes(dir / "late/inside", ToBytes("x"));
    EXPECT_FALSE(file.Commit(nullptr, 0644));
    // The object is still alive here, so the failed Commit itself must have removed the temporary.
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
}

pid_t DeadPid() {
    pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    // Reaping matters: an unreaped child stays a zombie, and its pid would still count as
    // existing.
    waitpid(child, nullptr, 0);
    return child;
}

TEST(AtomicFile, OpenRemovesStaleTemporariesOfEarlierRuns) {
    ScratchFolder dir("lz-test");
    // The parent process is certainly running and is not this one, which separates the "live" rows
    // from the "own" row.
    const std::string live = std::to_string(getppid());
    const std::string dead = std::to_string(DeadPid());
    const std::string own = std::to_string(getpid());
    struct Case {
        std::string name;
        bool old;
        bool removed;
    } cases[] = {
        {".a.setup-partial-" + dead + "-Ab12Cd", false, true},   // its run is gone
        {".b.setup-partial-" + live + "-Ab12Cd", true, true},    // untouched for an hour
        {".c.setup-partial-" + live + "-Ab12Cd", false, false},  // a live run is writing it
        {".d.setup-partial-" + own + "-Ab12Cd", true, false},    // this process's own
        {"e.setup-partial-" + dead + "-Ab12Cd", false, false},   // not our pattern
        {".f.setup-partial-" + dead + "-Ab12", false, false},    // not our pattern
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, ToBytes("x"));
        if (c.old) {
            // Moves only the modification time back by 3600 seconds; UTIME_OMIT leaves the access
            // time alone.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, (dir / c.name).c_str(), times, 0), 0);
        }
    }
    win::AtomicFile file;
    // The target is called "new", unlike any row, so the sweep covers the whole folder and not
    // just temporaries of the same target.
    ASSERT_TRUE(file.Open(dir / "new"));
    for (const Case& c : cases) {
        EXPECT_EQ(Exists(dir / c.name), !c.removed) << c.name;
    }
}

TEST(AtomicFile, FullFileSystemKeepsTargetAndLeavesNoTemporary) {
    ScratchFolder dir("lz-test");
    const std::string folder = dir.Path();
    int status = RunInFullTmpfs(folder, "old target", [&folder] {
        win::AtomicFile file;
        if (!file.Open(folder + "/target")) {
            return 10;
        }
        static const char block[64 * 1024] = {};
        bool failed = false;
        // At most 64 blocks of 64 KiB, 4 MiB in all, so the loop ends even if the disk never
        // fills.
        for (int i = 0; i < 64 && !failed; ++i) {
            failed = !file.Write(block, sizeof block);
        }
        // The error is read before Abort, whose own calls could replace it.
        if (!failed || win::GetLastError() != win::ERROR_DISK_FULL) {
            return 11;
        }
        file.Abort();
        if (ReadBytes(folder + "/target") != ToBytes("old target")) {
            return 12;
        }
        return TempFilesIn(folder).empty() ? 0 : 13;
    });
    // Being unable to set up the full disk says nothing about AtomicFile, so the test is skipped
    // instead of failed.
    if (status == kUnavailable) {
        GTEST_SKIP() << "no private mount namespace with a tmpfs (unshare refused)";
    }
    EXPECT_EQ(status, 0) << "10 open, 11 no disk-full error, 12 target changed, 13 temp left";
}

}  // namespace
