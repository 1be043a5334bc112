// Replacing a file never leaves a moment when its name is missing: a reader that looks at the
// target all the while it is replaced, by the plain copy and by the expansion, always finds it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/kernel/lz.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

class ReplaceTest : public TempTree {};

constexpr int kReplacements = 2000;

bool Expand(const char* source, const char* target) {
    win::OFSTRUCT in{};
    win::OFSTRUCT out{};
    const win::INT hIn = win::LZOpenFile(source, &in, win::OF_READ);
    const win::INT hOut = win::LZOpenFile(target, &out, win::OF_CREATE | win::OF_WRITE);
    const bool bCopied = hIn >= 0 && hOut >= 0 && win::LZCopy(hIn, hOut) >= 0;
    if (hIn >= 0) {
        win::LZClose(hIn);
    }
    if (hOut >= 0) {
        win::LZClose(hOut);
    }
    return bCopied;
}

TEST_F(ReplaceTest, TargetNameIsNeverMissingWhileItIsReplaced) {
    WriteFile(Home("src/a.txt"), std::string(4096, 'a'));
    WriteFile(Home("dst/a.txt"), "old");
    const std::string target = Home("dst/a.txt");
    std::atomic<bool> bDone{false};
    std::atomic<long> nLooks{0};
    std::atomic<long> nMissing{0};
    std::thread reader([&] {
        while (!bDone) {
            struct stat st;
            if (lstat(target.c_str(), &st) != 0) {
                ++nMissing;
            }
            ++nLooks;
        }
    });
    int nFailed = 0;
    for (int i = 0; i < kReplacements; ++i) {
        const bool bCopied = i % 2 == 0 ? win::CopyFile("C:\\src\\a.txt", "C:\\dst\\a.txt", 0)
                                        : Expand("C:\\src\\a.txt", "C:\\dst\\a.txt");
        nFailed += bCopied ? 0 : 1;
    }
    bDone = true;
    reader.join();
    EXPECT_EQ(nFailed, 0);
    EXPECT_GT(nLooks, 0);
    EXPECT_EQ(nMissing, 0);
    EXPECT_EQ(ReadFile(target), std::string(4096, 'a'));
}

}  // namespace
