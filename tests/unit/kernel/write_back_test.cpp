// The background write-back runs beside a copy and ends with its owner; files copied meanwhile
// are whole.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/kernel/files.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

class WriteBackTest : public TempTree {};

TEST_F(WriteBackTest, RunsBesideCopiesAndStopsWithItsOwner) {
    const std::string content(64 * 1024, 'w');
    WriteFile(Home("src/a.bin"), content);
    MakeFolder(Home("dst"));
    {
        const win::BackgroundWriteBack writeBack("C:\\dst");
        ASSERT_TRUE(writeBack.Running());
        // Long enough for several of its syncs to meet the copies.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(350);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            const std::string target = "C:\\dst\\copy" + std::to_string(i % 8) + ".bin";
            ASSERT_TRUE(win::CopyFile("C:\\src\\a.bin", target.c_str(), win::FALSE));
        }
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ReadFile(Home("dst/copy" + std::to_string(i) + ".bin")), content);
    }
}

TEST_F(WriteBackTest, NothingRunsWithoutAFileSystemToSync) {
    const win::BackgroundWriteBack unmapped("E:\\");
    EXPECT_FALSE(unmapped.Running());
    // A folder still to be made is synced through the nearest one that exists.
    const win::BackgroundWriteBack notYetMade("C:\\Not\\Yet\\Made");
    EXPECT_TRUE(notYetMade.Running());
}

}  // namespace
