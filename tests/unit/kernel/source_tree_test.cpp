// The source tree read through held folders: what a link may reach, the listing's order and
// loop rule, a listing that fails part way, and entries swapped for links after the listing.
#include "platform/kernel/source_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using kernel_test::TempTree;

// The delivery is Root("delivery") with its source folder Code; Root("private") lies outside.
class SourceTreeTest : public TempTree {
  protected:
    void SetUp() override {
        TempTree::SetUp();
        WriteFile(Root("delivery/Code/a.txt"), "a");
        WriteFile(Root("delivery/beside.txt"), "beside");
        WriteFile(Root("delivery/Code/sub/deep.txt"), "deep");
        WriteFile(Root("private/key"), "secret");
        m_root = std::make_shared<const win::SourceRoot>(Root("delivery"));
        ASSERT_TRUE(m_root->IsOpen());
    }
    win::SourceFolder Code() {
        win::DWORD error = 0;
        std::optional<win::SourceFolder> folder =
            win::SourceFolder::Open(m_root, Root("delivery/Code"), error);
        EXPECT_TRUE(folder.has_value()) << error;
        return std::move(*folder);
    }
    void Link(const std::string& target, const std::string& at) {
        fs::create_symlink(target, Root(at));
    }
    std::string ReadOpened(int fd) {
        char buffer[64] = {};
        const ssize_t n = read(fd, buffer, sizeof buffer - 1);
        close(fd);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }

    std::shared_ptr<const win::SourceRoot> m_root;
};

struct LinkCase {
    const char* name;
    const char* text;   // of the link Code/link, "@" standing for the delivery's real path
    const char* reads;  // what opening it reads; empty when it leads outside
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class BeneathTest : public SourceTreeTest, public ::testing::WithParamInterface<LinkCase> {};

// Both means of resolution give the same answer: openat2 where the kernel has it and the
// lookup by components that stands in for it on older kernels.
TEST_P(BeneathTest, ALinkIsFollowedOnlyWhileItStaysInsideTheDelivery) {
    const LinkCase& c = GetParam();
    std::string text = c.text;
    if (text[0] == '@') {
        text = fs::canonical(Root("delivery")).string() + text.substr(1);
    }
    if (text.find("%p") != std::string::npos) {
        text.replace(text.find("%p"), 2, Root("private/key"));
    }
    Link(text, "delivery/Code/link");
    WriteFile(Root("delivery/Code/sub/hop"), "");
    fs::remove(Root("delivery/Code/sub/hop"));
    Link("../link", "delivery/Code/sub/hop");

    for (const bool byComponents : {false, true}) {
        SCOPED_TRACE(byComponents ? "by components" : "openat2");
        for (const char* path : {"Code/link", "Code/sub/hop"}) {
            SCOPED_TRACE(path);
            int err = 0;
            const int flags = O_RDONLY | O_CLOEXEC;
            const int fd = byComponents
                               ? win::detail::OpenBeneathByComponents(*m_root, path, flags, err)
                               : win::detail::OpenBeneath(*m_root, path, flags, err);
            if (*c.reads == '\0') {
                EXPECT_LT(fd, 0);
                EXPECT_EQ(err, EXDEV);
                if (fd >= 0) {
                    close(fd);
                }
            } else {
                ASSERT_GE(fd, 0) << std::strerror(err);
                EXPECT_EQ(ReadOpened(fd), c.reads);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BeneathTest,
    ::testing::Values(LinkCase{"Beside", "a.txt", "a"},
                      LinkCase{"IntoASubfolder", "sub/deep.txt", "deep"},
                      LinkCase{"UpToTheDelivery", "../beside.txt", "beside"},
                      LinkCase{"AbsoluteInside", "@/Code/sub/deep.txt", "deep"},
                      LinkCase{"UpAndOut", "../../private/key", ""},
                      LinkCase{"AbsoluteOutside", "%p", ""},
                      LinkCase{"ThroughTheProcessRoot", "/proc/self/root%p", ""},
                      LinkCase{"OutAndBackIn", "../../delivery/beside.txt", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SourceTreeTest, TheListingIsSortedMarksLinksAndKeepsTheLoopRule) {
    WriteFile(Root("delivery/Code/B.txt"), "bb");
    Link("../../private/key", "delivery/Code/out");
    Link("nowhere", "delivery/Code/gone");
    Link("..", "delivery/Code/sub/up");
    Link("../beside.txt", "delivery/Code/within");
    const win::SourceFolder code = Code();

    std::vector<win::SourceEntry> entries;
    win::DWORD error = 0;
    ASSERT_TRUE(code.List(entries, error));
    std::vector<std::string> names;
    for (const win::SourceEntry& entry : entries) {
        names.push_back(entry.data.cFileName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "B.txt", "gone", "out", "sub", "within"}));
    EXPECT_TRUE(entries[3].outside);
    EXPECT_FALSE(entries[3].dangling);
    EXPECT_TRUE(entries[2].dangling);
    EXPECT_TRUE(entries[5].link);
    EXPECT_FALSE(entries[5].outside);
    EXPECT_EQ(win::FileSizeOf(entries[5].data), 6);  // what it leads to

    win::DWORD subError = 0;
    const std::optional<win::SourceFolder> sub = code.OpenSub("sub", subError);
    ASSERT_TRUE(sub);
    ASSERT_TRUE(sub->List(entries, error));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[1].data.cFileName, "up");
    // Its own ancestor: a plain entry, never entered.
    EXPECT_EQ(entries[1].data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The reading of a listing is checked at every step: a folder whose reading fails after its
// opening is an error, not an empty folder. A process's folder of descriptors, opened while it
// runs, fails to be read once the process is gone.
TEST_F(SourceTreeTest, AListingThatFailsAfterTheFolderWasOpenedIsAnError) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    const std::string folder = "/proc/" + std::to_string(child) + "/fd";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_GE(fd, 0) << std::strerror(errno);

    std::vector<std::string> names;
    EXPECT_NE(win::detail::ReadFolderNames(fd, names), 0);
    close(fd);

    const auto root = std::make_shared<const win::SourceRoot>("/proc");
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        pause();
        _exit(0);
    }
    win::DWORD error = 0;
    const std::optional<win::SourceFolder> held =
        win::SourceFolder::Open(root, "/proc/" + std::to_string(second) + "/fd", error);
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
    ASSERT_TRUE(held);
    std::vector<win::SourceEntry> entries;
    error = win::ERROR_SUCCESS;
    EXPECT_FALSE(held->List(entries, error));
    EXPECT_NE(error, win::ERROR_SUCCESS);
    EXPECT_TRUE(entries.empty());
}

// After the listing, a file or a folder swapped for a link to a private place is refused; the
// held folder itself, moved away, is still the one read.
TEST_F(SourceTreeTest, EntriesSwappedForLinksOutsideAfterTheListingAreRefused) {
    const win::SourceFolder code = Code();
    std::vector<win::SourceEntry> entries;
    win::DWORD error = 0;
    ASSERT_TRUE(code.List(entries, error));

    fs::remove(Root("delivery/Code/a.txt"));
    Link(Root("private/key"), "delivery/Code/a.txt");
    fs::rename(Root("delivery/Code/sub"), Root("delivery/sub-moved"));
    Link(Root("private"), "delivery/Code/sub");

    struct stat st;
    int err = 0;
    EXPECT_LT(code.OpenFile("a.txt", st, err), 0);
    EXPECT_EQ(err, EXDEV);
    bool outside = false;
    EXPECT_FALSE(code.OpenSub("sub", error, &outside));
    EXPECT_TRUE(outside);

    // A link inside is still followed.
    fs::remove(Root("delivery/Code/a.txt"));
    Link("../beside.txt", "delivery/Code/a.txt");
    const int fd = code.OpenFile("a.txt", st, err);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadOpened(fd), "beside");

    // The source folder reached through a link outside the delivery is refused as a whole.
    Link(Root("private"), "delivery/elsewhere");
    EXPECT_FALSE(win::SourceFolder::Open(m_root, Root("delivery/elsewhere"), error, &outside));
    EXPECT_TRUE(outside);
}

// Where /proc is missing, a folder is placed below the delivery by climbing from it: the same
// answer as the kernel's names give.
TEST_F(SourceTreeTest, AFolderIsPlacedBelowTheDeliveryAlsoWithoutTheKernelsNames) {
    Link(Root("private"), "delivery/Code/away");
    const struct {
        const char* folder;
        std::optional<std::string> placed;
    } cases[] = {{"delivery", ""},
                 {"delivery/Code", "Code"},
                 {"delivery/Code/sub", "Code/sub"},
                 {"private", std::nullopt},
                 {"delivery/Code/away", std::nullopt}};
    for (const auto& c : cases) {
        const win::FileDescriptor folder(
            open(Root(c.folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.IsOpen()) << c.folder;
        EXPECT_EQ(win::detail::PlaceBelowByClimbing(*m_root, folder.Get()), c.placed) << c.folder;
        win::DWORD error = 0;
        const std::optional<win::SourceFolder> opened =
            win::SourceFolder::Open(m_root, Root(c.folder), error);
        EXPECT_EQ(opened.has_value(), c.placed.has_value()) << c.folder;
        if (opened) {
            EXPECT_EQ(opened->Relative(), *c.placed) << c.folder;
        }
    }
}

}  // namespace
