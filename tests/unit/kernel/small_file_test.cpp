// The one read of the delivery's small files: what each kind of entry comes out as, under a
// limit that cuts or refuses, and that nothing is read or held past the limit. Under root the
// program runs as nobody, so that a file without read permission is one.
#include "platform/kernel/small_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/run_unprivileged.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// One row of the table: how to make an entry, and the status, wording and bytes that reading it
// must give.
struct EntryCase {
    // Names the row in failure messages and also picks out the one row whose path the loop
    // changes.
    const char* what;
    std::function<void(const fs::path&)> make;  // makes the entry at the path
    win::SmallFileStatus status;
    std::string problem;  // SmallFileProblem's words; empty for a file read
    std::string bytes;    // what a read gives
};

// The limit of 64 is above every content here, so the outcome depends on the kind of entry alone.
// The pipe and the endless device also check that the read returns at all: waiting for a writer or
// for an end of file would hang the test.
TEST(SmallFileTest, EachKindOfEntry) {
    const ScratchFolder folder("small-file-test");
    const std::vector<EntryCase> cases = {
        {"a regular file", [](const fs::path& p) { WriteWholeFile(p, "a\r\nb"); },
         win::SmallFileStatus::Read, "", "a\r\nb"},
        {"an empty file", [](const fs::path& p) { WriteWholeFile(p, ""); },
         win::SmallFileStatus::Read, "", ""},
        {"nothing", [](const fs::path&) {}, win::SmallFileStatus::Missing, "there is no such file",
         ""},
        {"a link to a file, followed",
         [&](const fs::path& p) {
             // The target lies beside the numbered entries under a name none of them takes.
             WriteWholeFile(folder / "target", "linked");
             fs::create_symlink(folder / "target", p);
         },
         win::SmallFileStatus::Read, "", "linked"},
        {"a link to nothing", [](const fs::path& p) { fs::create_symlink("nowhere", p); },
         win::SmallFileStatus::Unreadable, "it is a symbolic link to nothing", ""},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         win::SmallFileStatus::Unreadable, "too many levels of symbolic links", ""},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         win::SmallFileStatus::Unreadable, "it is a folder, not a file", ""},
        {"a pipe without a writer",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         win::SmallFileStatus::Unreadable, "it is a named pipe, not a file", ""},
        {"/dev/zero behind a link", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         win::SmallFileStatus::Unreadable, "it is a device, not a file", ""},
        {"a path through a file", [](const fs::path&) {}, win::SmallFileStatus::Unreadable,
         "not a directory", ""},
    };
    int n = 0;
    for (const EntryCase& c : cases) {
        // Entries stay in the folder until the test ends, so each row needs its own name: entry0,
        // entry1 and so on.
        fs::path path = folder / ("entry" + std::to_string(n++));
        c.make(path);
        // A maker cannot change the path that is read, so this row is finished here: entry9
        // becomes a file and entry9/below is read. That has to come out as unreadable, not as
        // missing.
        if (std::string(c.what) == "a path through a file") {
            WriteWholeFile(path, "x");
            path /= "below";
        }
        const win::SmallFile read = win::ReadSmallFile(path, 64);
        EXPECT_EQ(read.status, c.status) << c.what;
        EXPECT_EQ(win::SmallFileProblem(read, 64), c.problem) << c.what;
        EXPECT_EQ(read.strBytes, c.bytes) << c.what;
    }
}

// Sizes one below, at and one above the limit of 100 show that a file of exactly the limit is
// still read whole under both policies.
TEST(SmallFileTest, TheLimitCutsOrRefuses) {
    const ScratchFolder folder("small-file-test");
    struct LimitCase {
        std::size_t size;
        win::PastLimit past;
        win::SmallFileStatus status;
        // Length of the prefix that must come back; 0 for a refused file.
        std::size_t kept;
        // True only where bytes were cut off; a refusal leaves it false.
        bool bPastLimit;
    };
    const std::vector<LimitCase> cases = {
        {99, win::PastLimit::Refuse, win::SmallFileStatus::Read, 99, false},
        {100, win::PastLimit::Refuse, win::SmallFileStatus::Read, 100, false},
        {101, win::PastLimit::Refuse, win::SmallFileStatus::Unreadable, 0, false},
        {100, win::PastLimit::Cut, win::SmallFileStatus::Read, 100, false},
        {101, win::PastLimit::Cut, win::SmallFileStatus::Read, 100, true},
        {100000, win::PastLimit::Cut, win::SmallFileStatus::Read, 100, true},
    };
    for (const LimitCase& c : cases) {
        const fs::path path = folder / ("file" + std::to_string(c.size));
        std::string bytes(c.size, 'x');
        // A first byte unlike the rest shows that the part kept is the start of the file: for 101
        // bytes cut at 100, one 'a' and 99 'x'.
        bytes[0] = 'a';
        WriteWholeFile(path, bytes);
        const win::SmallFile read = win::ReadSmallFile(path, 100, c.past);
        EXPECT_EQ(read.status, c.status) << c.size;
        EXPECT_EQ(read.strBytes, bytes.substr(0, c.kept)) << c.size;
        EXPECT_EQ(read.bPastLimit, c.bPastLimit) << c.size;
        if (c.status == win::SmallFileStatus::Read) {
            // The size reported is that of the whole file even after a cut: 100000, with 100 bytes
            // kept.
            EXPECT_EQ(read.nSize, c.size);
        } else {
            EXPECT_EQ(win::SmallFileProblem(read, 100), "it is larger than 100 bytes");
        }
    }
}

// A sparse file far larger than memory: refused by its size, cut without reading the rest.
TEST(SmallFileTest, AHugeSparseFileIsNeitherReadNorHeld) {
    const ScratchFolder folder("small-file-test");
    const fs::path path = folder / "huge";
    WriteWholeFile(path, "head");
    // Extends the four bytes to 64 GiB with a hole, which takes up no disk space.
    fs::resize_file(path, std::uintmax_t(64) << 30);
    const win::SmallFile refused = win::ReadSmallFile(path, 1 << 20);
    EXPECT_EQ(refused.status, win::SmallFileStatus::Unreadable);
    // The limit was 1 MiB, so a small capacity shows that no buffer of that size was set aside
    // before the refusal.
    EXPECT_LT(refused.strBytes.capacity(), 4096u);
    const win::SmallFile cut = win::ReadSmallFile(path, 8192, win::PastLimit::Cut);
    EXPECT_EQ(cut.status, win::SmallFileStatus::Read);
    EXPECT_EQ(cut.strBytes.substr(0, 4), "head");
    EXPECT_EQ(cut.strBytes.size(), 8192u);
    // The full size is still known although only 8192 bytes were read.
    EXPECT_EQ(cut.nSize, std::uint64_t(64) << 30);
}

// A file read whole is held in a buffer of its size, not of the limit's.
TEST(SmallFileTest, AFileReadWholeHoldsNoMoreThanItsSize) {
    const ScratchFolder folder("small-file-test");
    const fs::path path = folder / "SETUP.SUM";
    WriteWholeFile(path, std::string(100000, 'm'));
    // The limit of 256 MiB is far above the file, so a buffer sized by the limit would stand out.
    const win::SmallFile read = win::ReadSmallFile(path, std::size_t(256) << 20);
    ASSERT_EQ(read.status, win::SmallFileStatus::Read);
    EXPECT_EQ(read.strBytes.size(), 100000u);
    // Allows some slack over 100000 but not growth by powers of two, which would end at 131072.
    EXPECT_LT(read.strBytes.capacity(), 110000u);
}

// A file whose size says nothing of its bytes (the kernel's own files) is read by the loop.
TEST(SmallFileTest, AFileOfNoStatedSizeIsReadToItsEnd) {
    // Files under /proc state a size of 0, so a read that relied on the size would return nothing.
    const win::SmallFile read = win::ReadSmallFile("/proc/self/stat", 1 << 20);
    ASSERT_EQ(read.status, win::SmallFileStatus::Read);
    EXPECT_FALSE(read.strBytes.empty());
    // The file is one line, so a closing newline shows that the read reached its end.
    EXPECT_EQ(read.strBytes.back(), '\n');
}

TEST(SmallFileTest, AFileWithoutReadPermission) {
    // Root may read a file whatever its permission bits say, so the refusal can be seen only
    // without those rights.
    if (!RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    const ScratchFolder folder("small-file-test");
    const fs::path path = folder / "SETUP.SUM";
    WriteWholeFile(path, "secret");
    // Taken away after the write, which needs the permissions itself.
    fs::permissions(path, fs::perms::none);
    const win::SmallFile read = win::ReadSmallFile(path, 64);
    // The file exists, so it must be told apart from a missing one, and none of its content may
    // come back.
    EXPECT_EQ(read.status, win::SmallFileStatus::Unreadable);
    EXPECT_EQ(win::SmallFileProblem(read, 64), "permission denied");
    EXPECT_EQ(read.strBytes, "");
}

}  // namespace
