/*
 * Checks copying and expanding into a target folder against real files in a temporary tree. The
 * usual path is to open a win::TargetFolder, let Find turn a wanted name into a TargetEntry, and
 * hand both to CopyListedFile or LZCopyListedFile; the result is then read back through host
 * paths. OpenSubfolder and OpenDestination give further folders and report a refusal through out
 * parameters. The later tests plant symbolic links of different owners to pin down which may be
 * followed; the cases that give a link to another user need root and are skipped without it.
 */
#include "platform/kernel/target_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/lz.h"
#include "platform/kernel/szdd_encode.h"
#include "tests/support/random_bytes.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

// The sources are names of the current directory (the home folder), the targets go to C:\dst.
class TargetFolderTest : public TempTree {
  protected:
    void SetUp() override {
        // The base comes first: Home() gives paths in the tree that it sets up.
        TempTree::SetUp();
        MakeFolder(Home("dst"));
    }
    // Uses lstat, so a link would show its own mode and not that of the file it leads to. The mask
    // 07777 drops the file type and keeps the permission, set-id and sticky bits.
    static mode_t ModeOf(const std::string& host) {
        struct stat st;
        EXPECT_EQ(lstat(host.c_str(), &st), 0) << host;
        return st.st_mode & 07777;
    }
    // Packs the text with the project's own encoder, so the expansion tests need no stored
    // samples. The missing character is given as 0; the tests name their targets in full and do
    // not depend on it.
    static std::string Szdd(const std::string& text) {
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(win::szdd::Encode(
            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0, out));
        return {out.begin(), out.end()};
    }
};

TEST_F(TargetFolderTest, FindsANameAsWrittenOrWithoutRegardToCaseAndTellsWhatIsThere) {
    WriteFile(Home("dst/Readme.TXT"), "12345");
    MakeFolder(Home("dst/Sub"));
    win::TargetFolder folder("C:\\dst");
    ASSERT_TRUE(folder.IsOpen());

    // An exact spelling and one that differs only in case must lead to the same entry, and the
    // entry carries the name as it stands in the folder. For a missing file the name comes back as
    // asked for, ready to be created.
    const win::TargetEntry exact = folder.Find("Readme.TXT");
    EXPECT_TRUE(exact.exists);
    EXPECT_EQ(exact.name, "Readme.TXT");
    EXPECT_EQ(exact.st.st_size, 5);
    const win::TargetEntry other = folder.Find("README.txt");
    EXPECT_TRUE(other.exists);
    EXPECT_EQ(other.name, "Readme.TXT");  // the copy replaces the file that is there
    EXPECT_TRUE(S_ISDIR(folder.Find("sub").st.st_mode));
    const win::TargetEntry missing = folder.Find("new.txt");
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.name, "new.txt");

    // A folder that could not be opened can still be asked: Find then answers that nothing exists.
    EXPECT_FALSE(win::TargetFolder("C:\\missing").IsOpen());
    EXPECT_FALSE(win::TargetFolder("C:\\missing").Find("Readme.TXT").exists);
}

TEST_F(TargetFolderTest, CopyGivesTheFinalModeTimeAndContentAndItsNameIsFoundAfterwards) {
    const std::string content = RandomBytes((3 << 20) + 17, 7);
    const std::string source = WriteFile(Home("Data.bin"), content);
    ASSERT_EQ(chmod(source.c_str(), 0550), 0);
    // utimensat takes the access time first and the modification time second, so the second pair
    // is the one checked below. Its nanoseconds are not zero, so a copy that kept whole seconds
    // only would show.
    const struct timespec times[2] = {{1'000'000'000, 5}, {828'540'309, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    // Set here because the expected mode depends on it. The source's own mode was fixed by chmod
    // and is not touched by it.
    umask(022);

    win::TargetFolder folder("C:\\dst");
    ASSERT_FALSE(folder.Find("other.txt").exists);  // the listing is read here
    const win::TargetEntry target = folder.Find("Data.bin");
    ASSERT_TRUE(win::CopyListedFile("Data.bin", folder, target, nullptr, nullptr));

    EXPECT_EQ(ReadFile(Home("dst/Data.bin")), content);
    // 0754 is 0550 | 0644, where 0644 is what the umask 022 leaves of 0666. So the others' read
    // bit is added as well, though the source lacks it.
    EXPECT_EQ(ModeOf(Home("dst/Data.bin")), 0754u);  // the owner's write bit given
    struct stat st;
    ASSERT_EQ(lstat(Home("dst/Data.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 828'540'309);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123'456'789);
    // The name added is known to the listing, in any case.
    const win::TargetEntry again = folder.Find("DATA.BIN");
    EXPECT_TRUE(again.exists);
    EXPECT_EQ(again.name, "Data.bin");
    // The folder holds the one final name, so no temporary file is left behind.
    EXPECT_EQ(Names(Home("dst")), std::vector<std::string>{"Data.bin"});
}

TEST_F(TargetFolderTest, CopyReplacesTheFileFoundWithoutRegardToCaseAndNeverAFolderOrReadOnlyFile) {
    WriteFile(Home("a.txt"), "new");
    WriteFile(Home("dst/A.TXT"), "old");
    win::TargetFolder folder("C:\\dst");
    // Find("a.txt") gives the entry A.TXT, and the copy writes to the entry's name. The content is
    // replaced while the old spelling stays, with no second file beside it.
    ASSERT_TRUE(win::CopyListedFile("a.txt", folder, folder.Find("a.txt"), nullptr, nullptr));
    EXPECT_EQ(ReadFile(Home("dst/A.TXT")), "new");
    EXPECT_EQ(Names(Home("dst")), std::vector<std::string>{"A.TXT"});

    const std::string readOnly = WriteFile(Home("dst/ro.txt"), "kept");
    // Mode bits alone would not stop a test that runs as root, so the refusal expected below
    // cannot rest on the system's permission check.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    MakeFolder(Home("dst/dir.txt"));
    WriteFile(Home("ro.txt"), "new");
    WriteFile(Home("dir.txt"), "new");
    for (const char* name : {"ro.txt", "dir.txt"}) {
        // Cleared in each round, so an error left by the round before cannot pass for this one's.
        win::SetLastError(0);
        EXPECT_FALSE(win::CopyListedFile(name, folder, folder.Find(name), nullptr, nullptr))
            << name;
        EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED) << name;
        // The same refusal in the LZ form comes back as a negative return value, not through the
        // last error.
        EXPECT_EQ(win::LZCopyListedFile(name, folder, folder.Find(name), nullptr, nullptr),
                  win::LZERROR_BADOUTHANDLE)
            << name;
    }
    EXPECT_EQ(ReadFile(readOnly), "kept");
    EXPECT_EQ(Names(Home("dst")), (std::vector<std::string>{"A.TXT", "dir.txt", "ro.txt"}));

    win::SetLastError(0);
    EXPECT_FALSE(
        win::CopyListedFile("gone.txt", folder, folder.Find("gone.txt"), nullptr, nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    // The sign alone is checked: zero and above are byte counts, and a missing source must give an
    // error code.
    EXPECT_LT(win::LZCopyListedFile("gone.txt", folder, folder.Find("gone.txt"), nullptr, nullptr),
              0);
}

// A small file is read whole with its header; a larger one goes on where that read ended.
TEST_F(TargetFolderTest, ExpansionOfSmallAndLargeFilesAndCopyOfPlainOnes) {
    const std::string small = "short text, short text, short text\n";
    // The random part hardly shrinks, so the packed file stays large; the run of one letter after
    // it gives the encoder long matches.
    const std::string large = RandomBytes(200 << 10, 3) + std::string(100 << 10, 'x');
    const std::string plain = RandomBytes(70 << 10, 4);
    WriteFile(Home("small.txt"), Szdd(small));
    WriteFile(Home("large.bin"), Szdd(large));
    WriteFile(Home("plain.bin"), plain);
    WriteFile(Home("tiny.bin"), "SZ");  // shorter than a header: copied as it is
    win::TargetFolder folder("C:\\dst");
    for (const auto& [name, expanded] :
         std::vector<std::pair<std::string, std::string>>{{"small.txt", small},
                                                          {"large.bin", large},
                                                          {"plain.bin", plain},
                                                          {"tiny.bin", "SZ"}}) {
        // The value returned is the number of bytes written, not read: small.txt gives the 35
        // bytes of its expanded text, and tiny.bin gives 2.
        EXPECT_EQ(win::LZCopyListedFile(name.c_str(), folder, folder.Find(name), nullptr, nullptr),
                  static_cast<win::LONG>(expanded.size()))
            << name;
        EXPECT_EQ(ReadFile(Home("dst/" + name)), expanded) << name;
    }
}

// A subfolder swapped for a link to another place after its opening: the copy, its lookup
// without regard to case and its sweep of stale temporary files all stay in the folder held.
// A folder the copy made answers from its listing, read at its first lookup, and the names
// the copy adds; one that was there looks each name up as written.
TEST_F(TargetFolderTest, AFolderMadeHereAnswersFromItsListingAndTheNamesAddedToIt) {
    win::TargetFolder folder("C:\\dst");
    win::DWORD error = 0;
    bool created = false;
    std::string refused;
    const std::unique_ptr<win::TargetFolder> made =
        folder.OpenSubfolder("made", error, created, refused);
    ASSERT_TRUE(made) << error;
    ASSERT_TRUE(created);
    WriteFile(Home("dst/made/Early.txt"), "x");  // there before the first lookup
    const win::TargetEntry early = made->Find("EARLY.TXT");
    EXPECT_TRUE(early.exists);
    EXPECT_EQ(early.name, "Early.txt");
    EXPECT_EQ(early.st.st_size, 1);

    WriteFile(Home("a.txt"), "new");
    // The listing was already read by the lookup above, so A.TXT can be found below only if the
    // copy enters the new name in it.
    ASSERT_TRUE(win::CopyListedFile("a.txt", *made, made->Find("a.txt"), nullptr, nullptr));
    const win::TargetEntry added = made->Find("A.TXT");
    EXPECT_TRUE(added.exists);
    EXPECT_EQ(added.name, "a.txt");
    EXPECT_EQ(added.st.st_size, 3);
    EXPECT_FALSE(made->Find("b.txt").exists);

    // The other spelling must open the folder made above and not create a second one, hence
    // created is false this time.
    const std::unique_ptr<win::TargetFolder> there =
        folder.OpenSubfolder("MADE", error, created, refused);
    ASSERT_TRUE(there) << error;
    EXPECT_FALSE(created);
    // This lookup fails before the file is written, and the next one must find it: a folder that
    // was already there may not keep an earlier miss.
    EXPECT_FALSE(there->Find("late.txt").exists);
    WriteFile(Home("dst/made/late.txt"), "12");
    EXPECT_EQ(there->Find("late.txt").st.st_size, 2);
    EXPECT_EQ(there->Find("a.txt").st.st_size, 3);
}

// The destination as a subfolder: made by its opening, it answers from its listing and the names
// the copy adds; opened where it was there, it looks each name up as written.
TEST_F(TargetFolderTest, ADestinationMadeByItsOpeningAnswersAsAFolderMadeHere) {
    win::DWORD error = 0;
    // OpenDestination makes both missing levels, fresh and Book, from the one path.
    std::string refused;
    const std::unique_ptr<win::TargetFolder> made =
        win::TargetFolder::OpenDestination("C:\\fresh\\Book", error, refused);
    ASSERT_TRUE(made) << error;
    WriteFile(Home("fresh/Book/Early.txt"), "x");  // there before the first lookup
    EXPECT_EQ(made->Find("EARLY.TXT").name, "Early.txt");
    WriteFile(Home("a.txt"), "new");
    ASSERT_TRUE(win::CopyListedFile("a.txt", *made, made->Find("a.txt"), nullptr, nullptr));
    EXPECT_EQ(made->Find("A.TXT").st.st_size, 3);
    WriteFile(Home("fresh/Book/late.txt"), "12");
    EXPECT_FALSE(made->Find("late.txt").exists) << "a made folder's listing answers";

    const std::unique_ptr<win::TargetFolder> there =
        win::TargetFolder::OpenDestination("C:\\fresh\\Book", error, refused);
    ASSERT_TRUE(there) << error;
    EXPECT_EQ(there->Find("late.txt").st.st_size, 2);
    WriteFile(Home("fresh/Book/later.txt"), "123");
    EXPECT_EQ(there->Find("later.txt").st.st_size, 3);
}

// The folder opened as zsub is renamed and a link to another folder put under its old name. Work
// through the object must follow the folder itself, while anything that went by the path again
// would land in "outside".
TEST_F(TargetFolderTest, ASubfolderSwappedForALinkAfterItsOpeningIsNotWrittenThrough) {
    win::TargetFolder folder("C:\\dst");
    win::DWORD error = 0;
    bool created = false;
    std::string refused;
    const std::unique_ptr<win::TargetFolder> sub =
        folder.OpenSubfolder("zsub", error, created, refused);
    ASSERT_TRUE(sub) << error;
    EXPECT_TRUE(created);

    ASSERT_EQ(rename(Home("dst/zsub").c_str(), Home("dst/zsub.moved").c_str()), 0);
    MakeFolder(Root("outside"));
    ASSERT_EQ(symlink(Root("outside").c_str(), Home("dst/zsub").c_str()), 0);
    // The two spellings differ, so the name that Find returns tells which of the folders was
    // searched.
    WriteFile(Home("dst/zsub.moved/Readme.TXT"), "held");
    WriteFile(Root("outside/README.txt"), "elsewhere");
    // A dead process's temporary file in each: pid 2^22 + 1 is above every pid the kernel gives.
    const std::string stale = ".a.txt.setup-partial-4194305-abcdef";
    WriteFile(Home("dst/zsub.moved/" + stale), "");
    WriteFile(Root("outside/" + stale), "");

    WriteFile(Home("a.txt"), "new");
    EXPECT_EQ(sub->Find("readme.txt").name, "Readme.TXT");
    ASSERT_TRUE(win::CopyListedFile("a.txt", *sub, sub->Find("a.txt"), nullptr, nullptr));
    // The target entry is b.txt while the source is a.txt, so the file takes the entry's name; 3
    // is the length of "new".
    EXPECT_EQ(win::LZCopyListedFile("a.txt", *sub, sub->Find("b.txt"), nullptr, nullptr), 3);

    // The stale file survives in the folder outside and is gone from the one held, which shows
    // where the sweep ran. Names sorts by byte value, so the dot comes before the letters.
    EXPECT_EQ(Names(Root("outside")), (std::vector<std::string>{stale, "README.txt"}));
    EXPECT_EQ(Names(Home("dst/zsub.moved")),
              (std::vector<std::string>{"Readme.TXT", "a.txt", "b.txt"}));
    EXPECT_EQ(ReadFile(Home("dst/zsub.moved/a.txt")), "new");
}

// One owner of a link and whether a folder behind that link may be opened.
struct LinkOwnerCase {
    const char* name;
    uid_t owner;  // of the link; kOwnUid for the test's own
    bool followed;
};
// The chown calls read this value as "leave the owner alone", so it cannot be a real user's id.
constexpr uid_t kOwnUid = uid_t(-1);

// GoogleTest finds this by the argument's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const LinkOwnerCase& c, std::ostream* os) {
    *os << c.name;
}

// TargetFolderTest is already a test fixture, so only the parameter interface is added to it.
class LinkOwnerTest : public TargetFolderTest, public ::testing::WithParamInterface<LinkOwnerCase> {
  protected:
    // A link at Home(at) to Root("elsewhere"), owned as the case says.
    void PlantLink(const std::string& at) {
        const LinkOwnerCase& c = GetParam();
        if (c.owner != kOwnUid && geteuid() != 0) {
            // GTEST_SKIP returns from this helper only, so each test has to ask IsSkipped() after
            // the call and leave by itself.
            GTEST_SKIP() << "giving a link to another user needs root";
        }
        MakeFolder(Root("elsewhere"));
        ASSERT_EQ(symlink(Root("elsewhere").c_str(), Home(at).c_str()), 0);
        if (c.owner != kOwnUid) {
            // lchown changes the link itself; chown would follow it and change the folder behind
            // it.
            ASSERT_EQ(lchown(Home(at).c_str(), c.owner, c.owner), 0);
        }
    }
};

// A link among the existing folders is followed only when it is this user's or root's.
TEST_P(LinkOwnerTest, ALinkInAFoldersPlaceIsFollowedOnlyWhenItsOwnerIsTheReaderOrRoot) {
    PlantLink("dst/sub");
    if (IsSkipped()) {
        return;
    }
    win::TargetFolder folder("C:\\dst");
    win::DWORD error = 0;
    bool created = false;
    std::string refused;
    const std::unique_ptr<win::TargetFolder> sub =
        folder.OpenSubfolder("sub", error, created, refused);
    if (GetParam().followed) {
        ASSERT_TRUE(sub);
        WriteFile(Home("a.txt"), "new");
        ASSERT_TRUE(win::CopyListedFile("a.txt", *sub, sub->Find("a.txt"), nullptr, nullptr));
        EXPECT_EQ(Names(Root("elsewhere")), std::vector<std::string>{"a.txt"});
    } else {
        EXPECT_FALSE(sub);
        EXPECT_EQ(error, win::ERROR_ACCESS_DENIED);
        // The refusal names the host path of the link, so a message can point at the exact place.
        EXPECT_EQ(refused, Home("dst/sub"));
    }
    EXPECT_FALSE(created);
}

// In the destination's path too; nothing is created through another user's link.
TEST_P(LinkOwnerTest, ALinkInTheDestinationsPathIsFollowedOnlyWhenItsOwnerIsTheReaderOrRoot) {
    PlantLink("shared");
    if (IsSkipped()) {
        return;
    }
    win::DWORD error = 0;
    std::string refused;
    const std::unique_ptr<win::TargetFolder> destination =
        win::TargetFolder::OpenDestination("C:\\shared\\Book\\Files", error, refused);
    if (GetParam().followed) {
        ASSERT_TRUE(destination) << error;
        // The link stands in the middle of the path, so Book and Files are both made behind it.
        EXPECT_EQ(Names(Root("elsewhere/Book")), std::vector<std::string>{"Files"});
    } else {
        EXPECT_FALSE(destination);
        EXPECT_EQ(error, win::ERROR_ACCESS_DENIED);
        EXPECT_EQ(refused, Home("shared"));
        EXPECT_EQ(Names(Root("elsewhere")), std::vector<std::string>{});
    }
}

// Run as root, the first two cases have the same owner, 0. The test below tells them apart by
// becoming an unprivileged user.
INSTANTIATE_TEST_SUITE_P(Owners, LinkOwnerTest,
                         ::testing::Values(LinkOwnerCase{"TheReaders", kOwnUid, true},
                                           LinkOwnerCase{"Roots", 0, true},
                                           LinkOwnerCase{"AnotherUsers", 65534, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// As an unprivileged reader in a shared folder: root's link and the reader's own are followed,
// a third user's is not, and nothing is made where it leads.
TEST_F(TargetFolderTest, AnUnprivilegedReaderFollowsOnlyItsOwnAndRootsLinks) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the links of three users need root to be made";
    }
    constexpr uid_t kReader = 65534;
    const struct {
        const char* name;
        uid_t owner;
        bool followed;
    } links[] = {{"roots", 0, true}, {"readers", kReader, true}, {"others", kReader - 1, false}};
    // Lets the reader pass through the temporary folder, whatever mode it was made with.
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    MakeFolder(Root("shared"));
    ASSERT_EQ(chmod(Root("shared").c_str(), 01777), 0);
    for (const auto& link : links) {
        const std::string target = Root(std::string("targets/") + link.name);
        MakeFolder(target);
        // Open to everybody, so an empty target folder at the end comes from the refused link and
        // not from missing permission.
        ASSERT_EQ(chmod(target.c_str(), 0777), 0);
        const std::string at = Root(std::string("shared/") + link.name);
        ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0);
        ASSERT_EQ(lchown(at.c_str(), link.owner, link.owner), 0);
    }
    // Giving up root cannot be undone, so it happens in a child process, which reports through its
    // exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int opened = 0;
        // The groups go first and the user id last: after setuid the process no longer has the
        // right to change its groups.
        if (setgroups(0, nullptr) == 0 && setgid(kReader) == 0 && setuid(kReader) == 0) {
            for (std::size_t i = 0; i < std::size(links); ++i) {
                int err = 0;
                const int fd = win::detail::OpenFolderTrusted(
                    AT_FDCWD, Root(std::string("shared/") + links[i].name + "/Book"), true, nullptr,
                    err, nullptr);
                // Bit i stands for links[i]. With roots and readers opened and others refused, the
                // status is 1 | 2 = 3.
                opened |= fd >= 0 ? 1 << i : 0;
            }
        } else {
            // Lies above the bits 0 to 2 of the three links, so it cannot be mistaken for a
            // result.
            opened = 0x80;
        }
        // Leaves without the exit handlers and buffered output inherited from the parent, which
        // would otherwise run or appear twice.
        _exit(opened);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 0x80) << "could not become the unprivileged reader";
    for (std::size_t i = 0; i < std::size(links); ++i) {
        // The shift binds tighter than the &, so this takes bit i of the status.
        EXPECT_EQ((WEXITSTATUS(status) >> i & 1) != 0, links[i].followed) << links[i].name;
        EXPECT_EQ(Names(Root(std::string("targets/") + links[i].name)),
                  links[i].followed ? std::vector<std::string>{"Book"} : std::vector<std::string>{})
            << links[i].name;
    }
}

}  // namespace
