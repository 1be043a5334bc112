/*
 * Checks the disk space query against what statvfs reports, for a folder that exists, one not made
 * yet and a null root. The tests query through one helper, which gathers the four counts and turns
 * the result into a bool. Further checks cover drives with nothing behind them and syncing a file
 * system by path.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdint>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

class DiskSpace : public TempTree {};

struct Counts {
    win::DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    // Widened before multiplying, since the product of two 32-bit counts can wrap.
    std::uint64_t ClusterBytes() const { return std::uint64_t{sectorsPerCluster} * bytesPerSector; }
};

bool Query(const char* root, Counts& counts) {
    return win::GetDiskFreeSpace(root, &counts.sectorsPerCluster, &counts.bytesPerSector,
                                 &counts.freeClusters, &counts.totalClusters) != 0;
}

TEST_F(DiskSpace, CountsAreThoseOfTheFileSystemThatHoldsThePath) {
    struct statvfs fs;
    ASSERT_EQ(statvfs(Home().c_str(), &fs), 0);
    // f_blocks counts units of f_frsize, not of f_bsize.
    const std::uint64_t totalBytes = std::uint64_t{fs.f_blocks} * fs.f_frsize;
    for (const char* root : {"C:\\", "C:\\Not\\Yet\\Made", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(root == nullptr ? "(current directory)" : root);
        Counts counts;
        ASSERT_TRUE(Query(root, counts));
        EXPECT_GE(counts.sectorsPerCluster, 1u);
        EXPECT_GE(counts.bytesPerSector, 512u);
        EXPECT_LE(counts.freeClusters, counts.totalClusters);
        // Exact to one cluster per halving of the count.
        EXPECT_LE(counts.ClusterBytes() * counts.totalClusters, totalBytes);
        // The total is rounded down by less than one cluster: with 4096-byte clusters, 10000 bytes
        // give 2, as 8192 <= 10000 < 12288.
        EXPECT_GT(counts.ClusterBytes() * (std::uint64_t{counts.totalClusters} + 1), totalBytes);
    }
}

TEST_F(DiskSpace, AnUnmappedDriveHasNoSpace) {
    Counts counts;
    EXPECT_FALSE(Query("E:\\", counts));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(Query("\\\\server\\share\\", counts));
}

TEST_F(DiskSpace, SyncingTheFileSystemOfAPath) {
    EXPECT_TRUE(win::SyncFileSystem("C:\\Docs\\Not\\There"));
    EXPECT_FALSE(win::SyncFileSystem("E:\\"));
}

}  // namespace
