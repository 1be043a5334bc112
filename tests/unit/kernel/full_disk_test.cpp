// A copy onto a file system that fills up: a small tmpfs, mounted in a private mount namespace
// of a child process so that nothing outside sees it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "tests/support/private_mounts.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

constexpr int kNoNamespace = 77;

class FullDisk : public TempTree {
  protected:
    // Runs body in a child with a tmpfs of the given size mounted at Root("small"); the child's
    // failed expectations print there and fail the test here.
    template <typename Body>
    void WithSmallFileSystem(const char* size, Body body) {
        MakeFolder(Root("small"));
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!EnterPrivateMounts() || mount("tmpfs", Root("small").c_str(), "tmpfs", 0,
                                               (std::string("size=") + size).c_str()) != 0) {
                _exit(kNoNamespace);
            }
            body();
            std::fflush(nullptr);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNoNamespace) {
            GTEST_SKIP() << "no private mount namespace here (unshare or mount refused)";
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << "expectations failed in the child, see above";
    }
};

TEST_F(FullDisk, AFailedCopyLeavesTheTargetWholeAndNoTemporaryFile) {
    const std::string big = WriteFile(Root("big.bin"), std::string(2 << 20, 'b'));
    const std::string fits = WriteFile(Root("fits.txt"), std::string(64 << 10, 'f'));
    WithSmallFileSystem("1m", [&] {
        const std::string target = WriteFile(Root("small/target.txt"), "the existing target");
        win::SetLastError(0);
        EXPECT_FALSE(win::CopyFile(OnDriveZ(big).c_str(), OnDriveZ(target).c_str(), win::FALSE));
        EXPECT_EQ(win::GetLastError(), win::ERROR_DISK_FULL);
        EXPECT_EQ(ReadFile(target), "the existing target");
        EXPECT_EQ(Names(Root("small")), std::vector<std::string>{"target.txt"});
        // The space is free again: a copy that fits replaces the target.
        EXPECT_TRUE(win::CopyFile(OnDriveZ(fits).c_str(), OnDriveZ(target).c_str(), win::FALSE));
        EXPECT_EQ(ReadFile(target), ReadFile(fits));
        EXPECT_EQ(Names(Root("small")), std::vector<std::string>{"target.txt"});
    });
}

TEST_F(FullDisk, FreeSpaceIsThatOfTheFileSystemHoldingTheFolder) {
    WithSmallFileSystem("1m", [&] {
        win::DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
        const std::string folder = OnDriveZ(Root("small")) + "\\not\\made\\yet";
        ASSERT_TRUE(win::GetDiskFreeSpace(folder.c_str(), &sectors, &bytes, &freeClusters, &total));
        const std::uint64_t cluster = std::uint64_t{sectors} * bytes;
        EXPECT_EQ(cluster * total, 1u << 20);
        EXPECT_EQ(freeClusters, total);
        WriteFile(Root("small/half"), std::string(512 << 10, 'h'));
        ASSERT_TRUE(win::GetDiskFreeSpace(folder.c_str(), &sectors, &bytes, &freeClusters, &total));
        EXPECT_EQ(cluster * freeClusters, 512u << 10);
    });
}

}  // namespace
