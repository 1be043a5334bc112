/*
 * Exercises the Windows-style file calls on a temporary tree: a call is made with a Windows path,
 * then its result, its last error and the state of the host file are compared with what is
 * expected. The fixture puts one file in Docs before each test, and the tests build on that.
 * Several change the tree or the current folder directly through the host, to show that the calls
 * do not answer from stale knowledge. The last test needs no tree, since it passes only null
 * paths.
 */
#include "platform/kernel/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

class Files : public TempTree {
  protected:
    void SetUp() override {
        TempTree::SetUp();
        WriteFile(Home("Docs/file.txt"), "text");
    }
    // Permission bits alone, without the file type that st_mode also holds.
    mode_t ModeOf(const std::string& host) {
        struct stat st;
        EXPECT_EQ(stat(host.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
};

struct AttributeCase {
    const char* path;
    win::DWORD attributes;
    win::DWORD error;  // when the attributes are INVALID_FILE_ATTRIBUTES
};

// The error depends on which part of the path fails. A missing last name gives
// ERROR_FILE_NOT_FOUND; a missing folder, a file used as a folder or an unmapped drive gives
// ERROR_PATH_NOT_FOUND.
TEST_F(Files, AttributesAndTheErrorOfEachKindOfMissingName) {
    const AttributeCase cases[] = {
        {"C:\\Docs\\file.txt", win::FILE_ATTRIBUTE_NORMAL, 0},
        {"c:\\DOCS\\FILE.TXT", win::FILE_ATTRIBUTE_NORMAL, 0},
        {"C:\\Docs", win::FILE_ATTRIBUTE_DIRECTORY, 0},
        {"C:\\", win::FILE_ATTRIBUTE_DIRECTORY, 0},
        {"C:\\Docs\\missing.txt", win::INVALID_FILE_ATTRIBUTES, win::ERROR_FILE_NOT_FOUND},
        {"C:\\Nowhere\\file.txt", win::INVALID_FILE_ATTRIBUTES, win::ERROR_PATH_NOT_FOUND},
        {"C:\\Docs\\file.txt\\x", win::INVALID_FILE_ATTRIBUTES, win::ERROR_PATH_NOT_FOUND},
        {"Q:\\Docs", win::INVALID_FILE_ATTRIBUTES, win::ERROR_PATH_NOT_FOUND},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared so that an error left by the previous case cannot pass for this one's.
        win::SetLastError(0);
        EXPECT_EQ(win::GetFileAttributes(c.path), c.attributes);
        if (c.attributes == win::INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(win::GetLastError(), c.error);
        }
    }
    // 303 characters in all; the length is reported in preference to the name being missing.
    const std::string tooLong = "C:\\" + std::string(300, 'x');
    EXPECT_EQ(win::GetFileAttributes(tooLong.c_str()), win::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILENAME_EXCED_RANGE);
}

// A name just found missing is looked for again once anyone may have made it.
TEST_F(Files, ANameFoundMissingIsSeenOnceItIsMade) {
    const struct {
        const char* name;
        void (*make)(const std::string& host);
    } makers[] = {
        {"by another program", [](const std::string& host) { WriteFile(host, "made"); }},
        {"by this one",
         [](const std::string& /*host*/) {
             ASSERT_TRUE(win::CopyFile("C:\\Docs\\file.txt", "C:\\Docs\\new.txt", win::FALSE));
         }},
    };
    for (const auto& maker : makers) {
        SCOPED_TRACE(maker.name);
        // The second round starts with the file the first one made, so it has to go before the
        // name can be found missing again.
        std::remove(Home("Docs/new.txt").c_str());
        // This lookup is part of the test: it gives the calls a chance to remember the name as
        // missing before it is made.
        ASSERT_EQ(win::GetFileAttributes("C:\\Docs\\new.txt"), win::INVALID_FILE_ATTRIBUTES);
        maker.make(Home("Docs/new.txt"));
        EXPECT_EQ(win::GetFileAttributes("C:\\Docs\\new.txt"), win::FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(Files, ReadOnlyComesAndGoesWithTheWriteBits) {
    const char* path = "C:\\Docs\\file.txt";
    ASSERT_TRUE(win::SetFileAttributes(path, win::FILE_ATTRIBUTE_READONLY));
    // The write bits of owner, group and others must all be gone, while the way back below
    // requires only the owner's.
    EXPECT_EQ(ModeOf(Home("Docs/file.txt")) & 0222, 0u);
    EXPECT_EQ(win::GetFileAttributes(path), win::FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(win::SetFileAttributes(path, 0));
    EXPECT_NE(ModeOf(Home("Docs/file.txt")) & S_IWUSR, 0u);
    EXPECT_EQ(win::GetFileAttributes(path), win::FILE_ATTRIBUTE_NORMAL);
    // Made read-only again so that FILE_ATTRIBUTE_NORMAL is shown to lift it just as 0 did.
    ASSERT_TRUE(win::SetFileAttributes(path, win::FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(win::SetFileAttributes(path, win::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(win::GetFileAttributes(path), win::FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(win::SetFileAttributes("C:\\Docs\\gone.txt", 0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, CreateDirectoryReportsWhatStoppedIt) {
    EXPECT_TRUE(win::CreateDirectory("C:\\Docs\\New", nullptr));
    EXPECT_EQ(win::GetFileAttributes("C:\\Docs\\New"), win::FILE_ATTRIBUTE_DIRECTORY);
    // Names match without regard to case, so this is the folder made above.
    EXPECT_FALSE(win::CreateDirectory("C:\\DOCS\\NEW", nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(win::CreateDirectory("C:\\Docs\\file.txt", nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(win::CreateDirectory("C:\\Absent\\New", nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(win::CreateDirectory("P:\\New", nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    // New names are created as written.
    EXPECT_TRUE(win::CreateDirectory("c:\\docs\\MixedCase", nullptr));
    // The failed calls left nothing behind. The expected order is by byte value, capitals before
    // small letters.
    EXPECT_EQ(Names(Home("Docs")), (std::vector<std::string>{"MixedCase", "New", "file.txt"}));
}

TEST_F(Files, CurrentDirectoryInWindowsForm) {
    char buffer[win::MAX_PATH];
    // On success the result is the length without the terminator: 3 for "C:\".
    EXPECT_EQ(win::GetCurrentDirectory(sizeof buffer, buffer), 3u);
    EXPECT_STREQ(buffer, "C:\\");
    // Reached as "docs" but reported below in the spelling on disk.
    ASSERT_TRUE(win::SetCurrentDirectory("docs"));
    EXPECT_EQ(win::GetCurrentDirectory(sizeof buffer, buffer), 7u);
    EXPECT_STREQ(buffer, "C:\\Docs");
    char small[4] = "abc";
    // When the buffer is too small the result is the size needed with the terminator, 7 + 1 = 8,
    // and the buffer is left untouched. A caller tells the two cases apart by comparing the result
    // with the size it passed.
    EXPECT_EQ(win::GetCurrentDirectory(sizeof small, small), 8u);
    EXPECT_STREQ(small, "abc");

    EXPECT_FALSE(win::SetCurrentDirectory("missing"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    // The name exists but is no folder, which has an error of its own.
    EXPECT_FALSE(win::SetCurrentDirectory("file.txt"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_DIRECTORY);
    // A folder outside the home tree has no name on C: and is reported in its drive Z form.
    ASSERT_TRUE(win::SetCurrentDirectory(OnDriveZ(Root()).c_str()));
    ASSERT_GT(win::GetCurrentDirectory(sizeof buffer, buffer), 0u);
    EXPECT_EQ(buffer, OnDriveZ(Root()));
}

TEST_F(Files, ADirectoryChangedBehindItsBackIsSeen) {
    ASSERT_TRUE(win::SetCurrentDirectory("C:\\Docs"));
    // Changes the folder of the process without going through SetCurrentDirectory, so a remembered
    // name would now be wrong.
    ASSERT_EQ(chdir(Root().c_str()), 0);
    char buffer[win::MAX_PATH];
    ASSERT_GT(win::GetCurrentDirectory(sizeof buffer, buffer), 0u);
    EXPECT_EQ(buffer, OnDriveZ(Root()));
}

TEST_F(Files, ACurrentFolderKeepsTheNameItWasReachedByWhileThatNameLeadsToIt) {
    WriteFile(Home("Docs/file.txt"), "text");
    ASSERT_EQ(symlink(Home("Docs").c_str(), Home("Link").c_str()), 0);
    char buffer[win::MAX_PATH];
    // The link and Docs are the same folder, so the host's own answer would be Docs; the name used
    // to get here has to be kept.
    ASSERT_TRUE(win::SetCurrentDirectory("C:\\Link"));
    ASSERT_GT(win::GetCurrentDirectory(sizeof buffer, buffer), 0u);
    EXPECT_STREQ(buffer, "C:\\Link");

    // Moved behind its back, the folder is named where it now is, and relative names follow it.
    ASSERT_TRUE(win::SetCurrentDirectory("C:\\Docs"));
    // The process stays in the renamed folder, but "C:\Docs" no longer leads to it, so the
    // remembered name must be dropped.
    ASSERT_EQ(rename(Home("Docs").c_str(), Home("Moved").c_str()), 0);
    ASSERT_GT(win::GetCurrentDirectory(sizeof buffer, buffer), 0u);
    EXPECT_STREQ(buffer, "C:\\Moved");
    EXPECT_TRUE(win::CopyFile("FILE.TXT", "C:\\copy.txt", win::FALSE));
    EXPECT_EQ(ReadFile(Home("copy.txt")), "text");
}

TEST_F(Files, TheWindowsDirectoryIsTheHomeRoot) {
    char buffer[win::MAX_PATH];
    EXPECT_EQ(win::GetWindowsDirectory(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "C:\\");
    // Three bytes hold "C:\" without its terminator, so the needed size of 4 comes back. The next
    // check relies on the buffer still holding the earlier answer.
    EXPECT_EQ(win::GetWindowsDirectory(buffer, 3), 4u);
    EXPECT_EQ(win::HostPath(buffer), Home());
}

}  // namespace

namespace {

// A null path is a caller's mistake that must come back as an error, never a crash.
TEST(FilesNullPath, EveryOperationRefusesItWithInvalidParameter) {
    // Each call is reduced to whether it succeeded, because failure is 0 for most of them but
    // INVALID_FILE_ATTRIBUTES for GetFileAttributes. The lambdas capture nothing, which lets them
    // convert to plain function pointers.
    const struct {
        const char* name;
        bool (*call)();
    } cases[] = {
        {"CreateDirectory", [] { return win::CreateDirectory(nullptr, nullptr) != 0; }},
        {"SetCurrentDirectory", [] { return win::SetCurrentDirectory(nullptr) != 0; }},
        {"GetFileAttributes",
         [] { return win::GetFileAttributes(nullptr) != win::INVALID_FILE_ATTRIBUTES; }},
        {"SetFileAttributes", [] { return win::SetFileAttributes(nullptr, 0) != 0; }},
        {"CopyFile", [] { return win::CopyFile(nullptr, nullptr, win::FALSE) != 0; }},
    };
    for (const auto& c : cases) {
        win::SetLastError(0);
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER) << c.name;
    }
}

}  // namespace
