#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "tests/support/random_bytes.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

// Gives each test empty src and dst folders. ExpectTargetUntouched works only where dst holds
// nothing but old.txt, which the test itself has to write first.
class CopyFile : public TempTree {
  protected:
    void SetUp() override {
        TempTree::SetUp();
        MakeFolder(Home("src"));
        MakeFolder(Home("dst"));
    }
    // Uses lstat so that a symbolic link is described as itself; with stat, the test of a link at
    // the target could not tell a link from a regular file.
    static struct stat StatOf(const std::string& host) {
        struct stat st;
        EXPECT_EQ(lstat(host.c_str(), &st), 0) << host;
        return st;
    }
    // The existing target that a failed copy must leave whole, and no temporary file beside it.
    void ExpectTargetUntouched() {
        EXPECT_EQ(ReadFile(Home("dst/old.txt")), "the existing target");
        EXPECT_EQ(Names(Home("dst")), std::vector<std::string>{"old.txt"});
    }
};

TEST_F(CopyFile, KeepsContentLastWriteTimeAndExecuteBits) {
    // Larger than the pieces in which the kernel copies and the write-back starts, and ending
    // inside one.
    const std::string content = RandomBytes((17 << 20) + 123, 42);
    const std::string source = WriteFile(Home("src/data.bin"), content);
    // The execute bits of 0750 are 0110. Read and write for all, less the umask, is 0666 & ~022 =
    // 0644, and both together give the 0754 expected below.
    ASSERT_EQ(chmod(source.c_str(), 0750), 0);
    umask(022);  // read once per process, by the first copy
    // The first entry is the access time and the second the last write time. They differ, so a
    // copy that took the wrong one would be noticed; the nanoseconds catch a copy that keeps whole
    // seconds only.
    const struct timespec times[2] = {{1'000'000'000, 5}, {828'540'309, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    ASSERT_TRUE(win::CopyFile("C:\\src\\data.bin", "C:\\dst\\data.bin", win::FALSE));
    const struct stat copy = StatOf(Home("dst/data.bin"));
    EXPECT_EQ(ReadFile(Home("dst/data.bin")), content);
    EXPECT_EQ(copy.st_mode & 07777, 0754u);  // execute kept, read and write for all less umask
    EXPECT_EQ(copy.st_mtim.tv_sec, 828'540'309);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 123'456'789);
    EXPECT_EQ(Names(Home("dst")), std::vector<std::string>{"data.bin"});
}

// What the progress routine was told, and when it asks to stop.
struct Reports {
    std::vector<std::int64_t> done;
    std::int64_t total = -1;
    // The default is never reached, so such a copy runs to its end.
    std::size_t cancelAt = SIZE_MAX;
};
// Records the report before deciding, so a cancelled copy leaves cancelAt + 1 entries. With
// cancelAt 1, the first call (1 > 1 is false) continues and the second (2 > 1) cancels.
win::DWORD Report(std::int64_t total, std::int64_t done, void* data) {
    auto* reports = static_cast<Reports*>(data);
    reports->total = total;
    reports->done.push_back(done);
    return reports->done.size() > reports->cancelAt ? win::PROGRESS_CANCEL : win::PROGRESS_CONTINUE;
}

// A large file is reported in pieces, from 0 up to its size, whether the kernel copies it or
// it is read (a /proc file of size 0 that has content).
TEST_F(CopyFile, ProgressIsReportedWithinALargeFile) {
    const std::string content = RandomBytes(11 << 20, 42);
    WriteFile(Home("src/big.bin"), content);
    Reports reports;
    ASSERT_TRUE(win::CopyFileEx("C:\\src\\big.bin", "C:\\dst\\big.bin", Report, &reports, 0));
    EXPECT_EQ(ReadFile(Home("dst/big.bin")), content);
    EXPECT_EQ(reports.total, static_cast<std::int64_t>(content.size()));
    // 11 MiB in pieces of at most 1 MiB makes at least 11 reports, and the one for 0 comes before
    // them.
    ASSERT_GE(reports.done.size(), 12u);  // 0, then pieces of at most 1 MiB
    EXPECT_EQ(reports.done.front(), 0);
    EXPECT_EQ(reports.done.back(), static_cast<std::int64_t>(content.size()));
    for (std::size_t i = 1; i < reports.done.size(); ++i) {
        // Strictly growing: no position is reported twice, not even the end.
        EXPECT_GT(reports.done[i], reports.done[i - 1]);
        EXPECT_LE(reports.done[i] - reports.done[i - 1], 1 << 20);
    }
    Reports read;
    ASSERT_TRUE(win::CopyFileEx("Z:\\proc\\self\\status", "C:\\dst\\status", Report, &read, 0));
    // Compared with the copy and not with a second read of the source, because /proc makes the
    // content anew and it may have changed.
    EXPECT_EQ(read.done.back(), static_cast<std::int64_t>(ReadFile(Home("dst/status")).size()));
}

TEST_F(CopyFile, ProgressCancelStopsTheCopyAndKeepsTheTarget) {
    WriteFile(Home("dst/old.txt"), "the existing target");
    WriteFile(Home("src/big.bin"), RandomBytes(9 << 20, 42));
    Reports reports;
    // The report of 0 is let through and the next one cancels, so the copy has begun when it is
    // stopped.
    reports.cancelAt = 1;
    win::SetLastError(0);
    EXPECT_FALSE(win::CopyFileEx("C:\\src\\big.bin", "C:\\dst\\old.txt", Report, &reports, 0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_REQUEST_ABORTED);
    EXPECT_EQ(reports.done.size(), 2u);
    ExpectTargetUntouched();
    // Without a progress routine, the flag alone must refuse the existing target, with its own
    // error code.
    EXPECT_FALSE(win::CopyFileEx("C:\\src\\big.bin", "C:\\dst\\old.txt", nullptr, nullptr,
                                 win::COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_EXISTS);
    ExpectTargetUntouched();

    // Stopped partway into a missing target: no file of that name, no temporary one.
    Reports partway;
    // The fourth report cancels. After the one for 0, three pieces of at most 1 MiB have been
    // copied, so the last position lies between 0 and the 9 MiB total.
    partway.cancelAt = 3;
    win::SetLastError(0);
    EXPECT_FALSE(win::CopyFileEx("C:\\src\\big.bin", "C:\\dst\\new.bin", Report, &partway, 0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_REQUEST_ABORTED);
    ASSERT_EQ(partway.done.size(), 4u);
    EXPECT_GT(partway.done.back(), 0);
    EXPECT_LT(partway.done.back(), partway.total);
    // This lists all of dst, so it also proves that neither new.bin nor a temporary file is there.
    ExpectTargetUntouched();
}

TEST_F(CopyFile, ReadOnlySourceGivesAWritableCopy) {
    WriteFile(Home("src/locked.txt"), "locked");
    // Mode 0444 lacks the owner's write bit. The copy gets 0666 & ~022 = 0644 and not the source's
    // mode, so a later install can replace it.
    ASSERT_EQ(chmod(Home("src/locked.txt").c_str(), 0444), 0);
    umask(022);
    ASSERT_TRUE(win::CopyFile("src\\locked.txt", "dst\\locked.txt", win::FALSE));
    EXPECT_EQ(win::GetFileAttributes("dst\\locked.txt"), win::FILE_ATTRIBUTE_NORMAL);
    // Attributes of 0 must leave the file as it is, still reported as FILE_ATTRIBUTE_NORMAL.
    ASSERT_TRUE(win::SetFileAttributes("dst\\locked.txt", 0));
    EXPECT_EQ(win::GetFileAttributes("dst\\locked.txt"), win::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(StatOf(Home("dst/locked.txt")).st_mode & 0777, 0644u);
    EXPECT_EQ(StatOf(Home("src/locked.txt")).st_mode & 0777, 0444u);
}

TEST_F(CopyFile, FilesWithoutASizeAreCopiedByReading) {
    // Files of /proc report a size of 0 and still have content.
    ASSERT_TRUE(win::CopyFile("Z:\\proc\\self\\status", "C:\\dst\\status", win::FALSE));
    // rfind with position 0 looks at the start only, so this asks whether the text begins with
    // "Name:". An empty copy, which trusting the reported size would give, fails here.
    EXPECT_EQ(ReadFile(Home("dst/status")).rfind("Name:", 0), 0u);
}

TEST_F(CopyFile, ASourceThatFailsWhileReadLeavesTheTargetWhole) {
    WriteFile(Home("dst/old.txt"), "the existing target");
    // /proc/self/mem opens and then fails to read at offset 0, whatever the permissions.
    win::SetLastError(0);
    EXPECT_FALSE(win::CopyFile("Z:\\proc\\self\\mem", "C:\\dst\\old.txt", win::FALSE));
    // Only some error is required, as the code depends on how the read fails.
    EXPECT_NE(win::GetLastError(), 0u);
    ExpectTargetUntouched();
}

// One failing call and the error it must set; the name appears in the trace when a case fails.
struct FailureCase {
    const char* name;
    const char* source;
    const char* target;
    win::BOOL failIfExists;
    win::DWORD error;
};

// The first case spells the target OLD.txt, so the existence test must ignore case. The missing
// names tell two errors apart: an absent file in a folder that exists is ERROR_FILE_NOT_FOUND,
// while an absent folder or an unmapped drive is ERROR_PATH_NOT_FOUND. All cases share one
// old.txt, so each also relies on the earlier ones having left it whole.
TEST_F(CopyFile, FailuresLeaveTheTargetWholeAndSayWhy) {
    WriteFile(Home("dst/old.txt"), "the existing target");
    WriteFile(Home("src/new.txt"), "new");
    MakeFolder(Home("src/folder"));
    const FailureCase cases[] = {
        {"target exists and must not", "src\\new.txt", "dst\\OLD.txt", win::TRUE,
         win::ERROR_FILE_EXISTS},
        {"source is a folder", "src\\folder", "dst\\old.txt", win::FALSE, win::ERROR_ACCESS_DENIED},
        {"source missing", "src\\absent.txt", "dst\\old.txt", win::FALSE,
         win::ERROR_FILE_NOT_FOUND},
        {"source folder missing", "none\\new.txt", "dst\\old.txt", win::FALSE,
         win::ERROR_PATH_NOT_FOUND},
        {"target folder missing", "src\\new.txt", "dst\\none\\old.txt", win::FALSE,
         win::ERROR_PATH_NOT_FOUND},
        {"target is a folder", "src\\new.txt", "C:\\dst", win::FALSE, win::ERROR_ACCESS_DENIED},
        {"unmapped drive", "src\\new.txt", "M:\\old.txt", win::FALSE, win::ERROR_PATH_NOT_FOUND},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a code left by the previous case cannot pass for this one's.
        win::SetLastError(0);
        EXPECT_FALSE(win::CopyFile(c.source, c.target, c.failIfExists));
        EXPECT_EQ(win::GetLastError(), c.error);
        ExpectTargetUntouched();
    }
}

TEST_F(CopyFile, AReadOnlyTargetIsNotReplaced) {
    WriteFile(Home("dst/old.txt"), "the existing target");
    // Linux lets a file be renamed over another whatever the other's mode, so the refusal has to
    // come from looking at the write bits.
    ASSERT_EQ(chmod(Home("dst/old.txt").c_str(), 0444), 0);
    WriteFile(Home("src/new.txt"), "new");
    EXPECT_FALSE(win::CopyFile("src\\new.txt", "dst\\old.txt", win::FALSE));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    ExpectTargetUntouched();
}

TEST_F(CopyFile, ReplacesTheExistingNameWhateverItsCase) {
    WriteFile(Home("dst/README.TXT"), "old");
    WriteFile(Home("src/readme.txt"), "new");
    ASSERT_TRUE(win::CopyFile("src\\readme.txt", "dst\\readme.txt", win::FALSE));
    // The name already in the folder keeps its spelling and gets the new content; a second file
    // differing only in case would show up here.
    EXPECT_EQ(Names(Home("dst")), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(ReadFile(Home("dst/README.TXT")), "new");
}

TEST_F(CopyFile, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    WriteFile(Home("elsewhere.txt"), "must stay");
    // Opening the link for writing would change elsewhere.txt, outside the target folder. The copy
    // must put a regular file in the link's place.
    ASSERT_EQ(symlink(Home("elsewhere.txt").c_str(), Home("dst/planted.txt").c_str()), 0);
    WriteFile(Home("src/planted.txt"), "copied");
    ASSERT_TRUE(win::CopyFile("src\\planted.txt", "dst\\planted.txt", win::FALSE));
    EXPECT_TRUE(S_ISREG(StatOf(Home("dst/planted.txt")).st_mode));
    EXPECT_EQ(ReadFile(Home("dst/planted.txt")), "copied");
    EXPECT_EQ(ReadFile(Home("elsewhere.txt")), "must stay");
}

// The target's folder is held open from one copy to the next; one put in its place meanwhile
// is the one written to.
TEST_F(CopyFile, AFolderReplacedBetweenTwoCopiesGetsTheSecond) {
    WriteFile(Home("src/a.txt"), "a");
    ASSERT_TRUE(win::CopyFile("src\\a.txt", "dst\\first.txt", win::FALSE));
    // A descriptor opened on dst follows the folder to its new name. If it were used again
    // unchecked, second.txt would land in old, which the two listings below would show.
    ASSERT_EQ(rename(Home("dst").c_str(), Home("old").c_str()), 0);
    MakeFolder(Home("dst"));
    ASSERT_TRUE(win::CopyFile("src\\a.txt", "dst\\second.txt", win::FALSE));
    EXPECT_EQ(Names(Home("dst")), std::vector<std::string>{"second.txt"});
    EXPECT_EQ(Names(Home("old")), std::vector<std::string>{"first.txt"});
}

TEST_F(CopyFile, ManyNewFilesInOneFolderKeepTheirNames) {
    // Each file is created and copied in turn, so the names known for dst must keep up with the
    // copies themselves.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "f" + std::to_string(i);
        WriteFile(Home("src/" + name), name);
        ASSERT_TRUE(win::CopyFile(("src\\" + name).c_str(), ("dst\\" + name).c_str(), win::FALSE));
    }
    // A name differing only in case from one copied before is that same file.
    ASSERT_TRUE(win::CopyFile("src\\f7", "dst\\F7", win::FALSE));
    // Still 300, because F7 was written to the existing f7 and added no entry.
    EXPECT_EQ(Names(Home("dst")).size(), 300u);
    EXPECT_EQ(ReadFile(Home("dst/f299")), "f299");
}

}  // namespace
