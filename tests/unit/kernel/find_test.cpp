/*
 * Tests the Windows-style directory search on a temporary tree: which names a pattern matches, in
 * what order, what each record holds and how symbolic links appear. One helper runs a search to
 * its end and collects the names; another takes just the first record for a path. A recursive walk
 * combines the search with changes of the current directory, to show that links forming loops do
 * not trap it. Relative patterns are resolved against the current directory, so that walk must
 * come back to where it was after each folder.
 */
#include "platform/kernel/find.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/times.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

class Find : public TempTree {};

// Names that a pattern finds, in the order delivered; the error when it finds nothing.
std::vector<std::string> Search(const char* pattern, win::DWORD* error = nullptr) {
    std::vector<std::string> names;
    win::WIN32_FIND_DATA data;
    win::HANDLE search = win::FindFirstFile(pattern, &data);
    if (search == win::INVALID_HANDLE_VALUE) {
        if (error != nullptr) {
            *error = win::GetLastError();
        }
        // The caller's error is written only on this path; after a search that finds something it
        // keeps its old value.
        return names;
    }
    // FindFirstFile has already filled in the first entry, so it is stored before the next is
    // asked for.
    do {
        names.push_back(data.cFileName);
    } while (win::FindNextFile(search, &data));
    // Tells a normal end from a search that broke off. Read before FindClose, which might change
    // the last error.
    EXPECT_EQ(win::GetLastError(), win::ERROR_NO_MORE_FILES);
    EXPECT_TRUE(win::FindClose(search));
    return names;
}

win::WIN32_FIND_DATA Record(const char* path) {
    win::WIN32_FIND_DATA data;
    win::HANDLE search = win::FindFirstFile(path, &data);
    EXPECT_NE(search, win::INVALID_HANDLE_VALUE) << path;
    if (search != win::INVALID_HANDLE_VALUE) {
        win::FindClose(search);
    }
    return data;
}

// The order shows that letters compare as capitals: "_" (0x5F) sorts after "Z" (0x5A), where
// comparing as small letters would put it before "a" (0x61). "b.txt" precedes "Beta" because "."
// is below "E".
TEST_F(Find, EntriesComeSortedWithoutRegardToCaseDotsFirst) {
    for (const char* name : {"b.txt", "A.txt", "c", "_under", ".hidden", "noext", "Zulu.TXT"}) {
        WriteFile(Home(name), name);
    }
    MakeFolder(Home("alpha"));
    MakeFolder(Home("Beta"));
    EXPECT_EQ(Search("*.*"),
              (std::vector<std::string>{".", "..", ".hidden", "A.txt", "alpha", "b.txt", "Beta",
                                        "c", "noext", "Zulu.TXT", "_under"}));
    // "*.*" also matches names without a dot, such as "c", so it means the same as "*".
    EXPECT_EQ(Search("*"), Search("*.*"));
    EXPECT_EQ(Search("C:\\*.txt"), (std::vector<std::string>{"A.txt", "b.txt", "Zulu.TXT"}));
    EXPECT_EQ(Search("?.TXT"), (std::vector<std::string>{"A.txt", "b.txt"}));
    // The dot and what follows it may be absent from the name.
    EXPECT_EQ(Search("noext.*"), (std::vector<std::string>{"noext"}));
    // A trailing dot asks for names without an extension. ".hidden" drops out, while "." and ".."
    // stay.
    EXPECT_EQ(Search("*."),
              (std::vector<std::string>{".", "..", "alpha", "Beta", "c", "noext", "_under"}));
    // A plain name finds that one entry, by its own spelling.
    EXPECT_EQ(Search("ZULU.txt"), (std::vector<std::string>{"Zulu.TXT"}));
}

TEST_F(Find, SearchesThatFindNothingSayWhy) {
    WriteFile(Home("Docs/a.txt"), "a");
    struct Case {
        const char* pattern;
        win::DWORD error;
    } const cases[] = {
        {"Docs\\*.none", win::ERROR_FILE_NOT_FOUND},
        {"Docs\\absent.txt", win::ERROR_FILE_NOT_FOUND},
        {"Docs\\", win::ERROR_FILE_NOT_FOUND},
        {"Missing\\*.*", win::ERROR_PATH_NOT_FOUND},
        {"Docs\\a.txt\\*.*", win::ERROR_PATH_NOT_FOUND},
        {"K:\\*.*", win::ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        win::DWORD error = 0;
        EXPECT_TRUE(Search(c.pattern, &error).empty());
        EXPECT_EQ(error, c.error);
    }
    win::WIN32_FIND_DATA data;
    // The handle that a failed search returns must be refused, not used.
    EXPECT_FALSE(win::FindNextFile(win::INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
}

TEST_F(Find, RecordHoldsAttributesSizeAndTime) {
    // 1996-04-03 14:05:09.1234567 UTC
    const struct timespec written = {828540309, 123456700};
    // The same moment in 100 ns ticks since 1601: 828540309 s + 11644473600 s between 1601 and
    // 1970 = 12473013909 s, times 10^7, plus 123456700 ns / 100.
    const std::uint64_t writtenTicks = 124730139090000000ull + 1234567;
    const std::string big = Home("big.bin");
    WriteFile(big, "");
    ASSERT_EQ(truncate(big.c_str(), 5'000'000'000LL), 0);  // sparse
    const struct timespec times[2] = {written, written};
    // Comes after truncate, which would itself set a new modification time.
    ASSERT_EQ(utimensat(AT_FDCWD, big.c_str(), times, 0), 0);
    WriteFile(Home("locked.txt"), "1234567");
    ASSERT_EQ(chmod(Home("locked.txt").c_str(), 0444), 0);
    MakeFolder(Home("Folder"));

    const win::WIN32_FIND_DATA file = Record("C:\\big.bin");
    EXPECT_EQ(file.dwFileAttributes, win::FILE_ATTRIBUTE_NORMAL);
    // The size exceeds 32 bits and is split in two: 1 * 2^32 + 705032704 = 5000000000.
    EXPECT_EQ(file.nFileSizeHigh, 1u);
    EXPECT_EQ(file.nFileSizeLow, 705'032'704u);  // 5e9 - 2^32
    EXPECT_EQ((std::uint64_t{file.ftLastWriteTime.dwHighDateTime} << 32) |
                  file.ftLastWriteTime.dwLowDateTime,
              writtenTicks);
    const win::WIN32_FIND_DATA locked = Record("locked.txt");
    EXPECT_EQ(locked.dwFileAttributes, win::FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(locked.nFileSizeLow, 7u);
    // Asked for in small letters; the record gives the name as it is on disk.
    const win::WIN32_FIND_DATA folder = Record("folder");
    EXPECT_STREQ(folder.cFileName, "Folder");
    EXPECT_EQ(folder.dwFileAttributes, win::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(folder.nFileSizeLow, 0u);
}

TEST_F(Find, LinksCountAsWhatTheyPointAt) {
    WriteFile(Home("real.txt"), "12345");
    MakeFolder(Home("RealFolder"));
    ASSERT_EQ(symlink("real.txt", Home("file-link").c_str()), 0);
    ASSERT_EQ(symlink("RealFolder", Home("folder-link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", Home("dangling").c_str()), 0);
    // 5 is the size of the target's contents; the link itself would measure 8, the length of
    // "real.txt".
    EXPECT_EQ(Record("file-link").nFileSizeLow, 5u);
    EXPECT_EQ(Record("folder-link").dwFileAttributes, win::FILE_ATTRIBUTE_DIRECTORY);
    // A link to nothing stays listed, as a file of size 0, so that a copy reports it.
    const win::WIN32_FIND_DATA dangling = Record("dangling");
    EXPECT_EQ(dangling.dwFileAttributes, win::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(dangling.nFileSizeLow, 0u);
}

// Walks the tree below the current directory as the copy does: into each folder by its name
// and back with "..". Records each folder entered, by its Windows form.
void Walk(std::set<std::string>& entered, int depth) {
    // Stops the recursion if a loop is followed after all, instead of letting it run until paths
    // or the stack give out. This ends only the current call; the callers go on.
    ASSERT_LT(depth, 10) << "the walk went round a loop";
    win::WIN32_FIND_DATA data;
    win::HANDLE search = win::FindFirstFile("*.*", &data);
    ASSERT_NE(search, win::INVALID_HANDLE_VALUE);
    do {
        // Leaves out "." and "..", which would lead the walk back into itself or up. A link counts
        // as a folder only if its record has the directory bit, so the search decides which links
        // are followed.
        if ((data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) && data.cFileName[0] != '.') {
            char before[win::MAX_PATH];
            char after[win::MAX_PATH];
            win::GetCurrentDirectory(sizeof before, before);
            // From here until the ".." below, relative names refer to the subfolder; the open
            // search must still go on listing the folder it began in.
            ASSERT_TRUE(win::SetCurrentDirectory(data.cFileName));
            char here[win::MAX_PATH];
            win::GetCurrentDirectory(sizeof here, here);
            entered.insert(here);
            Walk(entered, depth + 1);
            // After entering through a link, the host's own ".." would be the parent of the link's
            // target. This one has to undo the step by name: from "C:\tree\A\toB" back to
            // "C:\tree\A".
            ASSERT_TRUE(win::SetCurrentDirectory(".."));
            win::GetCurrentDirectory(sizeof after, after);
            ASSERT_STREQ(after, before) << "\"..\" must lead back the way the walk came";
        }
    } while (win::FindNextFile(search, &data));
    win::FindClose(search);
}

TEST_F(Find, AFolderThatIsItsOwnAncestorIsNotEnteredAgain) {
    MakeFolder(Home("tree/A/inner"));
    MakeFolder(Home("tree/B"));
    // "up" leads to tree, the parent of A, and "self" to A itself, so following either would never
    // end.
    ASSERT_EQ(symlink("..", Home("tree/A/up").c_str()), 0);
    ASSERT_EQ(symlink(".", Home("tree/A/self").c_str()), 0);
    // Two links that lead into each other's folder.
    ASSERT_EQ(symlink("../B", Home("tree/A/toB").c_str()), 0);
    ASSERT_EQ(symlink("../A", Home("tree/B/toA").c_str()), 0);
    ASSERT_TRUE(win::SetCurrentDirectory("C:\\tree"));

    std::set<std::string> entered;
    Walk(entered, 0);
    // A link is entered unless its target is already on the way down. From A, "toB" is entered,
    // but the "toA" inside it leads back to A and is not. From B the same holds the other way
    // round, and "inner" is reached a second time through "toA".
    EXPECT_EQ(entered, (std::set<std::string>{"C:\\tree\\A", "C:\\tree\\A\\inner",
                                              "C:\\tree\\A\\toB", "C:\\tree\\B", "C:\\tree\\B\\toA",
                                              "C:\\tree\\B\\toA\\inner"}));
    const win::WIN32_FIND_DATA self = Record("C:\\tree\\A\\self");
    // A link to its own folder is still listed, but without the directory bit, which is what keeps
    // the walk out.
    EXPECT_EQ(self.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
