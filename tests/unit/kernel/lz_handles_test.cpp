// The LZ handles: misuse gives negative results, the target is committed only after a whole
// expansion, and the handle table holds up under several threads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/lz.h"
#include "platform/kernel/name_lookup.h"
#include "tests/unit/kernel/lz_test_support.h"

namespace {
using namespace lztest;
using win::INT;
using win::LONG;
using win::LZCopy;
using win::LZOpenFile;

// The style of every target here. Opening with it leaves the target's path as it was; only a
// successful LZCopy puts the new contents there.
constexpr win::WORD kCreate = win::OF_CREATE | win::OF_WRITE;

// Gives a handle of 0 or more, or a negative LZERROR value. The record is dropped, so a test that
// looks at the resolved path calls LZOpenFile itself.
INT Open(const std::string& hostPath, win::WORD style) {
    win::OFSTRUCT record;
    return LZOpenFile(OnDriveZ(hostPath).c_str(), &record, style);
}

// A stream of 144 blanks per 17 input bytes: matches into the initial window, over and over.
Bytes BlankStream(std::uint32_t length) {
    Bytes stream = SzddHeader(length);
    // Each round adds a control byte and eight matches of 18 bytes. A length of 1000 takes 7
    // rounds, which make 1008 blanks, and the length in the header cuts off the last 8.
    for (std::uint32_t made = 0; made < length; made += 8 * 18) {
        // A zero bit in the control byte marks a match, a one bit a literal, so 0x00 announces
        // eight matches.
        stream.push_back(0x00);
        for (int i = 0; i < 8; ++i) {
            // The low four bits of the second byte hold the match length less 3: 15 + 3 = 18. The
            // other bits give window position 0. The window starts out blank and only blanks are
            // written into it, so every match reads blanks however long the stream.
            stream.insert(stream.end(), {0x00, 0x0F});
        }
    }
    return stream;
}

TEST(LzHandles, MisuseGivesNegativeResults) {
    ScratchFolder dir("lz-test");
    WriteBytes(dir / "plain", ToBytes("plain"));
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);

    // The LZ result only says which side failed; the last error tells why, here a missing file and
    // below a folder.
    EXPECT_EQ(Open(dir / "missing", win::OF_READ), win::LZERROR_BADINHANDLE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(dir / "folder", win::OF_READ), win::LZERROR_BADINHANDLE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(dir / "missing/target", kCreate), win::LZERROR_BADOUTHANDLE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Open(dir / "folder", kCreate), win::LZERROR_BADOUTHANDLE);
    // The file exists and can be read, so the style alone is what gets refused.
    EXPECT_EQ(Open(dir / "plain", 0x0002), win::LZERROR_BADVALUE);
    EXPECT_EQ(LZOpenFile(nullptr, nullptr, win::OF_READ), win::LZERROR_BADVALUE);

    INT source = Open(dir / "plain", win::OF_READ);
    INT target = Open(dir / "copy", kCreate);
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    // Each side is checked for its kind as well as its number: a target can't serve as source, nor
    // a source as target. These refusals must not use up the valid handles, since the copy after
    // them still has to succeed with both.
    EXPECT_EQ(LZCopy(-1, target), win::LZERROR_BADINHANDLE);
    EXPECT_EQ(LZCopy(target, target), win::LZERROR_BADINHANDLE);
    EXPECT_EQ(LZCopy(source, -1), win::LZERROR_BADOUTHANDLE);
    EXPECT_EQ(LZCopy(source, source), win::LZERROR_BADOUTHANDLE);
    EXPECT_EQ(LZCopy(source, 1 << 20), win::LZERROR_BADOUTHANDLE);
    // A source that isn't compressed is copied as it is, and the result is the number of bytes
    // written.
    EXPECT_EQ(LZCopy(source, target), 5);
    EXPECT_EQ(LZCopy(source, target), win::LZERROR_BADINHANDLE);  // each is used once
    win::LZClose(source);
    EXPECT_EQ(LZCopy(source, target), win::LZERROR_BADINHANDLE);
    win::LZClose(target);
    // Closing a handle twice, or a number that was never a handle, must do nothing. The committed
    // file is read afterwards to show that it outlives the closes.
    win::LZClose(target);
    win::LZClose(-7);
    EXPECT_TRUE(ReadBytes(dir / "copy") == ToBytes("plain"));
}

TEST(LzHandles, TargetIsCommittedWithTheSourceTimeAndANewFileMode) {
    ScratchFolder dir("lz-test");
    const std::string source = dir / "source.tx_";
    WriteBytes(source, BlankStream(1000));
    // The access time is left alone; only the modification time is set, to a moment long past, so
    // that a target stamped with the time of the copy would fail.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {946'684'800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    // A mode unlike that of a new file, to show that the target doesn't take it over. With a umask
    // of 022 the target must get 0644, not 0400.
    chmod(source.c_str(), 0400);

    win::OFSTRUCT record;
    INT in = Open(source, win::OF_READ);
    INT out = LZOpenFile(OnDriveZ(dir / "target").c_str(), &record, kCreate);
    EXPECT_EQ(std::string(record.szPathName), OnDriveZ(dir / "target"));
    // The open alone must not make the target visible under its name.
    EXPECT_FALSE(Exists(dir / "target"));
    EXPECT_EQ(LZCopy(in, out), 1000);
    EXPECT_EQ(ReadBytes(dir / "target"), Bytes(1000, ' '));

    struct stat st;
    ASSERT_EQ(stat((dir / "target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 946'684'800);
    // The umask can only be read by setting it, so it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    win::LZClose(in);
    win::LZClose(out);
}

TEST(LzHandles, TargetClosedWithoutCopyLeavesNothingChanged) {
    ScratchFolder dir("lz-test");
    WriteBytes(dir / "existing", ToBytes("whole"));
    // Opened and closed with no copy between: the old contents stay, a new name never appears, and
    // the temporary file goes with the handle.
    win::LZClose(Open(dir / "existing", kCreate));
    win::LZClose(Open(dir / "new", kCreate));
    EXPECT_TRUE(ReadBytes(dir / "existing") == ToBytes("whole"));
    EXPECT_FALSE(Exists(dir / "new"));
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
}

// Each writer adds files to a folder as the tree copy does: the existence test, then the write.
// The names it adds are recorded, so the folder is listed once for all of them and every name
// is then found in any case.
TEST(LzHandles, WritersRecordTheirNamesSoAFolderIsListedOnce) {
    struct Writer {
        const char* what;
        bool (*write)(const std::string& source, const std::string& target);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Both report success
    // as a bool, the first only if exactly 100 bytes came out.
    const Writer writers[] = {
        {"LZ expansion",
         [](const std::string& source, const std::string& target) {
             INT in = Open(source, win::OF_READ);
             INT out = Open(target, kCreate);
             const bool ok = in >= 0 && out >= 0 && LZCopy(in, out) == 100;
             win::LZClose(in);
             win::LZClose(out);
             return ok;
         }},
        {"plain copy",
         [](const std::string& source, const std::string& target) {
             return win::CopyFile(OnDriveZ(source).c_str(), OnDriveZ(target).c_str(), win::FALSE) !=
                    0;
         }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        // New folders for each writer, so that a listing remembered from the first can't serve the
        // second.
        ScratchFolder source("lz-test");
        ScratchFolder target("lz-test");
        WriteBytes(source / "in", BlankStream(100));
        const std::uint64_t before = win::detail::FolderListingsRead();
        for (int i = 0; i < 20; ++i) {
            const std::string name = "File" + std::to_string(i);
            // A name that isn't there can only be ruled out from the folder's listing. If a write
            // made that listing stale instead of adding its name, each of the 20 rounds could cost
            // a new one.
            EXPECT_EQ(win::GetFileAttributes(OnDriveZ(target / name).c_str()),
                      win::INVALID_FILE_ATTRIBUTES);
            EXPECT_TRUE(writer.write(source / "in", target / name));
        }
        // The counter runs on across writers, so only the difference counts. It is taken before
        // the lookup of FILE7, which must find File7.
        EXPECT_EQ(win::detail::FolderListingsRead() - before, 1u);
        EXPECT_NE(win::GetFileAttributes(OnDriveZ(target / "FILE7").c_str()),
                  win::INVALID_FILE_ATTRIBUTES);
    }
}

TEST(LzHandles, ThreadsExpandSideBySide) {
    ScratchFolder dir("lz-test");
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    // Sized beforehand, with one element per thread: no thread touches another's count and nothing
    // is reallocated, so no lock is needed.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable is captured by value because it changes while the threads run; the
        // rest is captured by reference and lives until they are joined.
        threads.emplace_back([&, t] {
            const std::string source = dir / ("in" + std::to_string(t));
            const std::string target = dir / ("out" + std::to_string(t));
            // Every thread has its own length, 1000 to 1007, so a handle mixed up between threads
            // shows as a wrong result or a wrong file size.
            WriteBytes(source, BlankStream(std::uint32_t(1000 + t)));
            for (int round = 0; round < kRounds; ++round) {
                INT in = Open(source, win::OF_READ);
                INT out = Open(target, kCreate);
                if (in < 0 || out < 0 || LZCopy(in, out) != 1000 + t) {
                    ++failures[t];
                }
                win::LZClose(in);
                win::LZClose(out);
            }
            if (ReadBytes(target) != Bytes(std::size_t(1000 + t), ' ')) {
                ++failures[t];
            }
        });
    }
    for (auto& thread : threads) {
        // The counts may be read only after every thread has ended.
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST(LzHandles, FullFileSystemFailsTheCopyAndKeepsTheTarget) {
    ScratchFolder source("lz-test");
    ScratchFolder mountPoint("lz-test");
    const std::string compressed = source / "big.tx_";
    // About half a MiB of source, kept outside the full file system, that expands to 4 MiB.
    WriteBytes(compressed, BlankStream(4 << 20));
    const std::string folder = mountPoint.Path();
    int status = RunInFullTmpfs(folder, "old target", [&] {
        INT in = Open(compressed, win::OF_READ);
        INT out = Open(folder + "/target", kCreate);
        // A failed open gives 1, which is no write error, and so ends in code 10 as well.
        LONG result = in >= 0 && out >= 0 ? LZCopy(in, out) : 1;
        win::LZClose(in);
        win::LZClose(out);
        if (result != win::LZERROR_WRITE) {
            return 10;
        }
        if (ReadBytes(folder + "/target") != ToBytes("old target")) {
            return 11;
        }
        return TempFilesIn(folder).empty() ? 0 : 12;
    });
    if (status == kUnavailable) {
        GTEST_SKIP() << "no private mount namespace with a tmpfs (unshare refused)";
    }
    EXPECT_EQ(status, 0) << "10 not a write error, 11 target changed, 12 temp left";
}

}  // namespace

namespace {

// Reaches the callback through its void pointer. The total starts at -1, which no file size
// equals, and by default no report asks to stop.
struct ProgressLog {
    std::vector<std::int64_t> read;
    std::int64_t total = -1;
    std::size_t stopAt = SIZE_MAX;  // the report, counted from 0, that asks to stop
};

win::DWORD LogProgress(std::int64_t total, std::int64_t read, void* data) {
    auto* log = static_cast<ProgressLog*>(data);
    log->total = total;
    log->read.push_back(read);
    // The report is recorded before the test: with stopAt 1 the first gives size 1 and goes on,
    // the second gives size 2 and cancels.
    return log->read.size() > log->stopAt ? win::PROGRESS_CANCEL : win::PROGRESS_CONTINUE;
}

// About a MiB of reading between two reports: the read pieces are far smaller.
constexpr std::int64_t kMostBetweenReports = (std::int64_t{1} << 20) + (64 << 10);

constexpr std::uint32_t kLargeLength = std::uint32_t{80} << 20;

// An SZDD source of about 9.4 MiB that expands to 80 MiB: the expansion reads it in several
// pieces and writes more than eight times the bytes it reads.
std::string LargeSource(const ScratchFolder& dir) {
    const std::string path = dir / "large.sz";
    const Bytes stream = BlankStream(kLargeLength);
    WriteBytes(path, stream);
    return path;
}

TEST(LzHandles, ProgressCountsSourceBytesReadWithinALargeFile) {
    ScratchFolder dir("lz-test");
    const std::string source = LargeSource(dir);
    struct stat st;
    ASSERT_EQ(stat(source.c_str(), &st), 0);

    ProgressLog log;
    const INT in = Open(source, win::OF_READ);
    const INT out = Open(dir / "large", kCreate);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    // The result counts the bytes written, 80 MiB, while the reports count source bytes against a
    // total of about 9.4 MiB.
    EXPECT_EQ(win::LZCopyEx(in, out, LogProgress, &log), LONG(kLargeLength));
    win::LZClose(in);
    win::LZClose(out);

    EXPECT_EQ(log.total, st.st_size);
    // An assertion that ends the test, since front and back below need a log that isn't empty.
    ASSERT_GE(log.read.size(), 2u) << "a large file reports within it";
    for (std::size_t i = 0; i < log.read.size(); ++i) {
        EXPECT_LE(log.read[i], st.st_size);
        if (i > 0) {
            EXPECT_GT(log.read[i], log.read[i - 1]);
            EXPECT_LE(log.read[i] - log.read[i - 1], kMostBetweenReports);
        }
    }
    // The stretches before the first report and after the last are bounded like those between.
    // With at most 1,114,112 bytes each, a source of about 9.9 million bytes needs at least eight
    // reports.
    EXPECT_LE(log.read.front(), kMostBetweenReports);
    EXPECT_LE(st.st_size - log.read.back(), kMostBetweenReports);
}

struct StopCase {
    const char* name;
    bool compressed;  // an SZDD source, else a plain one copied as it is
    bool older;       // an older target is in place
};

class LzStop : public ::testing::TestWithParam<StopCase> {};

// Stopped partway, the copy leaves an older target byte for byte and no temporary file, and
// makes no target where there was none.
TEST_P(LzStop, ProgressThatAsksToStopLeavesTheTargetAsItWas) {
    const StopCase& c = GetParam();
    ScratchFolder dir("lz-test");
    const std::string source = c.compressed ? LargeSource(dir) : std::string(dir / "large.bin");
    if (!c.compressed) {
        // Large enough that the second report, due within about 2.1 MiB, comes well before the
        // end.
        WriteBytes(source, RandomBytes(9 << 20, 7));
    }
    const Bytes older = RandomBytes(3 << 20, 8);
    if (c.older) {
        WriteBytes(dir / "large", older);
    }

    ProgressLog log;
    log.stopAt = 1;
    const INT in = Open(source, win::OF_READ);
    const INT out = Open(dir / "large", kCreate);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    win::SetLastError(0);
    // A stop gives the same result as a failed write, so only the last error tells them apart. It
    // is cleared before the call for that reason.
    EXPECT_EQ(win::LZCopyEx(in, out, LogProgress, &log), win::LZERROR_WRITE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_REQUEST_ABORTED);
    win::LZClose(in);
    win::LZClose(out);

    // Once a report has asked to stop, no other may follow.
    ASSERT_EQ(log.read.size(), 2u);
    EXPECT_LT(log.read.back(), log.total) << "stopped partway";
    if (c.older) {
        EXPECT_EQ(ReadBytes(dir / "large"), older);
    } else {
        EXPECT_FALSE(Exists(dir / "large"));
    }
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
}

// The case names become part of the test names, so they must be unique and free of spaces and
// dashes.
INSTANTIATE_TEST_SUITE_P(Cases, LzStop,
                         ::testing::Values(StopCase{"ExpansionOverAnOlderTarget", true, true},
                                           StopCase{"ExpansionWithoutTarget", true, false},
                                           StopCase{"PlainOverAnOlderTarget", false, true},
                                           StopCase{"PlainWithoutTarget", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
