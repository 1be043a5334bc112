// A destination on a file system that holds no Unix modes (FAT on a USB stick or an SD card):
// the refused mode change is no failure; the data, the names and the times (to FAT's two
// seconds) arrive, fresh and over an older install, in both modes. The FAT file system is the
// kernel's (a loop mount, root only) or fusefat's, mounted by the case; where neither can be
// had the case skips, and the refusal itself is still tried, injected into the mode change
// (seccomp) as each kind of driver gives it, with unnamed files and without them as on FAT.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "engine/copy_tree.h"
#include "engine_fixture.h"
#include "tests/support/mscompress.h"
#include "tests/support/refused_calls.h"

namespace fs = std::filesystem;

namespace {

// The refusals injected on a file system that has unnamed files, and on one that has none, as
// FAT has none: there the writer's named temporary file gets its mode only at the commit.
enum class Fat {
    KernelVfat,
    Fusefat,
    RefusedWithEperm,
    RefusedWithEnosys,
    RefusedWithEpermNoUnnamedFiles,
    RefusedWithEnosysNoUnnamedFiles
};
enum class Install { Fresh, OverAnOlderOne };

constexpr long kSourceTime = 1'000'000'000;  // an even second: FAT keeps times to 2 s
constexpr long kOlderTime = 900'000'000;

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class FatDestinationTest : public EngineTest,
                           public ::testing::WithParamInterface<std::tuple<Fat, Install, bool>> {
  protected:
    void TearDown() override {
        fs::current_path(Home());
        if (m_bMounted) {
            umount2((Home() / "stick").c_str(), MNT_DETACH);
        }
        EngineTest::TearDown();
    }

    // Makes $HOME/stick the destination's file system; false (with the reason) when it cannot.
    bool Mount(Fat fat, std::string& reason) {
        const fs::path image = Home() / "stick.img";
        const std::string stick = (Home() / "stick").string();
        fs::create_directories(stick);
        if (fat == Fat::RefusedWithEperm || fat == Fat::RefusedWithEnosys) {
            reason = "the mode change cannot be refused here (seccomp)";
            return RefuseModeChanges(fat == Fat::RefusedWithEperm ? EPERM : ENOSYS);
        }
        if (fat == Fat::RefusedWithEpermNoUnnamedFiles ||
            fat == Fat::RefusedWithEnosysNoUnnamedFiles) {
            reason = "the mode change and unnamed files cannot be refused here (seccomp)";
            return RefuseUnnamedFiles() &&
                   RefuseModeChanges(fat == Fat::RefusedWithEpermNoUnnamedFiles ? EPERM : ENOSYS);
        }
        if (!Shell("truncate -s 16M '" + image.string() + "' && mkfs.fat '" + image.string() +
                   "'")) {
            reason = "no mkfs.fat (dosfstools)";
            return false;
        }
        if (fat == Fat::KernelVfat) {
            reason = "no loop mount of the kernel's vfat here (needs root and the driver)";
            m_bMounted = geteuid() == 0 &&
                         Shell("mount -o loop -t vfat '" + image.string() + "' '" + stick + "'");
        } else {
            reason = "no fusefat mount here (needs fusefat and /dev/fuse)";
            m_bMounted = Shell("fusefat -o rw+ '" + image.string() + "' '" + stick + "'");
        }
        return m_bMounted;
    }

    // In SZDD form when compressed, under its own name as a delivery holds it.
    static void WriteSource(const std::string& name, const std::string& bytes, bool bCompressed) {
        Write("src/" + name, bytes);
        if (bCompressed) {
            MscompressInPlace(Home() / "src" / name);
        }
        SetWriteTime("src/" + name, kSourceTime);
    }

    static void ExpectArrived(const std::string& name, const std::string& bytes) {
        const fs::path target = Home() / "stick/Book" / name;
        EXPECT_EQ(Read("stick/Book/" + name), bytes) << name;
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0) << name;
        EXPECT_LE(std::labs(st.st_mtim.tv_sec - kSourceTime), 2) << name;
    }

    bool m_bMounted = false;
};

const char* FatName(Fat fat) {
    switch (fat) {
        case Fat::KernelVfat:
            return "KernelVfat";
        case Fat::Fusefat:
            return "Fusefat";
        case Fat::RefusedWithEperm:
            return "RefusedWithEperm";
        case Fat::RefusedWithEnosys:
            return "RefusedWithEnosys";
        case Fat::RefusedWithEpermNoUnnamedFiles:
            return "RefusedWithEpermNoUnnamedFiles";
        default:
            return "RefusedWithEnosysNoUnnamedFiles";
    }
}

// The parameters by name in the test list, not as byte dumps.
void PrintTo(Fat fat, std::ostream* os) {
    *os << FatName(fat);
}
void PrintTo(Install install, std::ostream* os) {
    *os << (install == Install::Fresh ? "Fresh" : "OverAnOlderOne");
}

TEST_P(FatDestinationTest, RefusedModeChangeIsNoFailure) {
    const auto [fat, install, bCompressed] = GetParam();
    std::string reason;
    if (!Mount(fat, reason)) {
        GTEST_SKIP() << reason;
    }
    WriteSource("readme.txt", "the book's notes", bCompressed);
    WriteSource("Chapter 1/listing.c", std::string(70000, 'c'), bCompressed);
    if (install == Install::OverAnOlderOne) {
        Write("stick/Book/readme.txt", "older notes, longer than the new ones");
        Write("stick/Book/Chapter 1/listing.c", "old");
        SetWriteTime("stick/Book/readme.txt", kOlderTime);
    } else {
        fs::create_directories(Home() / "stick/Book");
    }
    CopyOptions options = Options("C:\\stick\\Book");
    options.bCompressed = bCompressed;
    EnterFolder("src");

    const CopyOutcome outcome = CopyTree(options, m_observer);

    EXPECT_FALSE(outcome.bStopped);
    EXPECT_FALSE(outcome.bFailed);
    ExpectArrived("readme.txt", "the book's notes");
    ExpectArrived("Chapter 1/listing.c", std::string(70000, 'c'));
    EXPECT_EQ(Tree("stick/Book"),
              (std::set<std::string>{"Chapter 1/", "Chapter 1/listing.c", "readme.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatDestinationTest,
    ::testing::Combine(::testing::Values(Fat::KernelVfat, Fat::Fusefat, Fat::RefusedWithEperm,
                                         Fat::RefusedWithEnosys,
                                         Fat::RefusedWithEpermNoUnnamedFiles,
                                         Fat::RefusedWithEnosysNoUnnamedFiles),
                       ::testing::Values(Install::Fresh, Install::OverAnOlderOne),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(FatName(std::get<0>(info.param))) +
               (std::get<1>(info.param) == Install::Fresh ? "_Fresh" : "_OverAnOlderOne") +
               (std::get<2>(info.param) ? "_Compressed" : "_Plain");
    });

}  // namespace
