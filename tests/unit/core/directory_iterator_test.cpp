// The one directory search of the source tree: its order, its end, and a folder that cannot be
// listed told apart from an empty one. Permission cases run as an unprivileged user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/directory_iterator.h"
#include "tests/support/drive_z.h"
#include "tests/support/run_unprivileged.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(DirectoryIterator& entries) {
    std::vector<std::string> names;
    while (const win::WIN32_FIND_DATA* data = entries.Next()) {
        names.push_back(data->cFileName);
    }
    return names;
}

std::string Pattern(const fs::path& folder) {
    return OnDriveZ(folder) + "\\*.*";
}

TEST(DirectoryIterator, ListsEveryEntryInTheSearchOrderThenEndsWithoutError) {
    const ScratchFolder scratch;
    std::ofstream(scratch / "b.txt") << "b";
    std::ofstream(scratch / "A.txt") << "a";
    fs::create_directories(scratch / "c");

    DirectoryIterator entries(Pattern(scratch.Path()));

    EXPECT_EQ(Names(entries), (std::vector<std::string>{".", "..", "A.txt", "b.txt", "c"}));
    EXPECT_FALSE(entries.HasError());
    EXPECT_EQ(entries.Next(), nullptr);  // the end stays the end
    EXPECT_EQ(entries.Error(), win::ERROR_SUCCESS);
}

// A pattern that matches nothing in a folder that can be listed is an empty folder (so is a
// folder of a FUSE file system that lists no "." and "..").
TEST(DirectoryIterator, NothingMatchedIsAnEmptyFolderNotAnError) {
    const ScratchFolder scratch;
    std::ofstream(scratch / "a.txt") << "a";

    DirectoryIterator entries(OnDriveZ(scratch.Path()) + "\\*.none");

    EXPECT_TRUE(Names(entries).empty());
    EXPECT_FALSE(entries.HasError());
}

TEST(DirectoryIterator, FolderThatIsNotThereIsAnError) {
    const ScratchFolder scratch;
    std::ofstream(scratch / "file") << "not a folder";
    for (const fs::path& folder : {scratch / "missing", scratch / "file"}) {
        SCOPED_TRACE(folder.string());
        DirectoryIterator entries(Pattern(folder));

        EXPECT_TRUE(Names(entries).empty());
        EXPECT_TRUE(entries.HasError());
        EXPECT_EQ(entries.Error(), win::ERROR_PATH_NOT_FOUND);
    }
}

// A folder that can be entered but not read (mode 0311) is no empty folder.
TEST(DirectoryIterator, FolderThatCannotBeReadIsAnError) {
    if (!RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    const ScratchFolder scratch;
    std::ofstream(scratch / "a.txt") << "a";
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0311), 0);

    DirectoryIterator entries(Pattern(scratch.Path()));
    const std::vector<std::string> names = Names(entries);
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);

    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(entries.HasError());
    EXPECT_EQ(entries.Error(), win::ERROR_ACCESS_DENIED);
}

}  // namespace
