// A hostile delivery and an unlucky machine, one table of cases, each run in both copy modes,
// as an unprivileged user (tests/support/run_unprivileged.cpp).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "engine/copy_progress.h"
#include "engine/copy_tree.h"
#include "engine_fixture.h"
#include "tests/support/refused_calls.h"
#include "tests/support/run_unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Builds broken or odd source and destination folders on disk, copies between them and compares
// what arrived, what stayed untouched and whether a failure was reported. One test body walks a
// table row: the arrange function sets up the files, the row's own run function or the default
// copy does the work, and check looks at the result. The functions stand outside the fixture and
// work through its public members; the copy leaves its result in the fixture and its questions in
// the observer, where check finds them. The copy mode has to be set before the run.
class FaultSuite;

// Arrange gets no fixture and so can use only its static helpers; run and check get the fixture,
// which is why the class is declared ahead of this struct.
struct FaultCase {
    const char* name;
    // Set where the case rests on permission bits refusing access. Root passes over those bits, so
    // the refusal would not happen and the case is skipped.
    bool bNeedsUnprivileged;
    std::function<void()> arrange;  // writes below $HOME; src is the source folder
    // The copy (CopyTree into C:\dest from src) when not set.
    std::function<void(FaultSuite&)> run;
    std::function<void(FaultSuite&)> check;
};

// The using lines make protected members of EngineTest public, because the functions in the table
// are not members and could not call them otherwise.
class FaultSuite : public EngineTest {
  public:
    using EngineTest::EnterFolder;
    using EngineTest::Home;
    using EngineTest::Read;
    using EngineTest::Tree;
    using EngineTest::Write;

    void TearDown() override {
        EngineTest::TearDown();
        // Folders that a case locked are opened again, so that the next case finds $HOME empty.
        const std::string command = "chmod -R u+rwx '" + Home().string() + "'";
        // A failed chmod is charged to the case that caused it, not to the next one. The recursive
        // chmod passes over symbolic links it meets, so a link's target, such as /dev/zero, keeps
        // its mode.
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // The source is whatever folder is current, so src is entered before CopyTree and left after
    // it. Tests call this directly or get it as the default run.
    void CopySource(const std::string& strDest = "C:\\dest") {
        CopyOptions options = Options(strDest);
        options.bCompressed = m_bCompressed;
        EnterFolder("src");
        // Made even when strDest names another folder, so an empty dest shows up in $HOME in those
        // cases too.
        fs::create_directories(Home() / "dest");
        outcome = CopyTree(options, observer());
        fs::current_path(Home());
    }

    // Measured from the source folder, as the worker measures before it copies.
    std::int64_t MeasureSource(const std::string& strDest = "C:\\dest") {
        // Uses the options as Options gives them, without m_bCompressed, so the total is measured
        // the same way in both modes. The current directory is put back to $HOME as after a copy.
        EnterFolder("src");
        const std::int64_t nTotal = MeasureTree(Options(strDest));
        fs::current_path(Home());
        return nTotal;
    }

    // Gives the table's functions the protected m_observer, with the questions that the copy
    // asked.
    FakeObserver& observer() { return m_observer; }

    // Holds the result of the latest CopySource; a second call in the same case replaces it.
    CopyOutcome outcome;
    // Read by CopySource, so it must be set before the run. No case here packs its source files:
    // in compressed mode the copy meets plain bytes and has to deliver them unchanged.
    bool m_bCompressed = false;

    // Lists only the names directly in $HOME, without descending, which is enough to notice a file
    // or folder planted beside the source.
    static std::set<std::string> TopLevel() {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Home())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Uses lstat, so a link is described itself and not its target. When the call fails the case
    // fails, and the zeroed struct makes the result 0.
    static mode_t ModeOf(const std::string& relative) {
        struct stat st {};
        EXPECT_EQ(lstat((Home() / relative).c_str(), &st), 0) << relative;
        return st.st_mode & 07777;
    }
};

// Names that Linux allows and that must arrive as they are, each with bytes of its own.
const std::vector<std::string> kOddNames = {
    "caf\xc3\xa9.txt", "\xff\xfe.bin", "*",    "?",   "[a]", "%s%n%%", "new\nline", "dot.",
    "space ",          "a*b?.txt",     "ab:c", "...", ".d"};

// Built on the first call and kept for the whole process, so references into it stay valid and an
// index means the same row in the test list and in the test body.
const std::vector<FaultCase>& Cases() {
    static const std::vector<FaultCase> cases = {
        {"NameWithABackslashLeavesNeitherFolder", false,
         [] {
             // Outside the source folder, beside it; the destination is one level deeper.
             FaultSuite::Write("evil.txt", "outside the source");
             FaultSuite::Write(".config/autostart/evil.desktop", "outside the source");
             // To Linux this is a single file name containing a backslash. A copy that took the
             // backslash for a separator would write to the parent of the destination, here
             // out/evil.txt.
             FaultSuite::Write("src/..\\evil.txt", "planted");
             FaultSuite::Write("src/..\\.config\\autostart\\evil.desktop", "planted");
             FaultSuite::Write("src/..\\Sub\\x/inside.txt", "inside");
             FaultSuite::Write("src/C:evil.txt", "drive");
             FaultSuite::Write("src/ok.txt", "ok");
             // These folders exist beforehand so that a name taken for a path would find a place
             // to land. Without them the write could fail for lack of a folder and hide the
             // mistake.
             fs::create_directories(FaultSuite::Home() / "out/.config/autostart");
             fs::create_directories(FaultSuite::Home() / "out/dest");
         },
         [](FaultSuite& t) { t.CopySource("C:\\out\\dest"); },
         [](FaultSuite& t) {
             // Only ok.txt gets through. C:evil.txt is refused along with the backslash names,
             // while a colon further on, as in ab:c of the next case, is accepted.
             EXPECT_EQ(
                 FaultSuite::Tree("out"),
                 (std::set<std::string>{".config/", ".config/autostart/", "dest/", "dest/ok.txt"}));
             // Read as a path from src, the planted name would lead to this very file; its old
             // text shows that it was not overwritten.
             EXPECT_EQ(FaultSuite::Read("evil.txt"), "outside the source");
             EXPECT_EQ(FaultSuite::Read(".config/autostart/evil.desktop"), "outside the source");
             EXPECT_EQ(FaultSuite::TopLevel(),
                       (std::set<std::string>{".config", "dest", "evil.txt", "out", "src"}));
             EXPECT_TRUE(t.outcome.bFailed);
         }},
        {"OddNamesArriveByteForByte", false,
         [] {
             for (const std::string& name : kOddNames) {
                 // The content carries the file's own name, so two files swapped or written over
                 // each other would be noticed.
                 FaultSuite::Write("src/" + name, "bytes of " + name);
             }
         },
         nullptr,
         [](FaultSuite& t) {
             for (const std::string& name : kOddNames) {
                 EXPECT_EQ(FaultSuite::Read("dest/" + name), "bytes of " + name) << name;
             }
             // All the names are plain files in one folder, so equal counts mean that nothing
             // extra arrived, such as a second, altered spelling.
             EXPECT_EQ(FaultSuite::Tree("dest").size(), kOddNames.size());
             EXPECT_FALSE(t.outcome.bFailed);
         }},
        {"OddNamesOverAnOlderInstallAreAskedAboutWithTheirOwnFacts", false,
         [] {
             // "?" and "*" are wildcards to a search: the question must still describe the file
             // of that very name, not the first that the pattern matches ("!" sorts first).
             for (const auto& [name, old] : std::vector<std::pair<std::string, std::string>>{
                      {"?", "old"}, {"*", "older"}, {"a*", "oldest one"}}) {
                 FaultSuite::Write("src/" + name, "new bytes of " + name);
                 FaultSuite::Write("dest/" + name, old);
             }
             // This file is 30 bytes long and matches both "?" and "*" as patterns. A search by
             // pattern would report 30 as the old size of "?" instead of 3. It has no counterpart
             // in src, so it raises no question itself.
             FaultSuite::Write("dest/!", "a longer file that sorts first");
         },
         nullptr,
         [](FaultSuite& t) {
             ASSERT_EQ(t.observer().questions.size(), 3u);
             for (const FakeObserver::Question& asked : t.observer().questions) {
                 const std::string& name = asked.question.strFileName;
                 const std::string old = name == "?" ? "old" : name == "*" ? "older" : "oldest one";
                 EXPECT_EQ(asked.question.nSize1, static_cast<std::int64_t>(old.size())) << name;
                 // The prefix "new bytes of " has 13 characters, so "?" gives 14 and "a*" gives
                 // 15.
                 EXPECT_EQ(asked.question.nSize2, static_cast<std::int64_t>(13 + name.size()))
                     << name;
                 EXPECT_EQ(FaultSuite::Read("dest/" + name), "new bytes of " + name);
             }
             EXPECT_FALSE(t.outcome.bFailed);
         }},
        {"PipeInTheSourceIsSkippedWithoutBlocking", false,
         [] {
             // Nobody writes to this pipe, so an ordinary open for reading would wait forever. It
             // is listed with z.txt, whose arrival shows that the copy went on.
             ASSERT_EQ(mkfifo((FaultSuite::Home() / "src/pipe").c_str(), 0644), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         [](FaultSuite& t) {
             // Runs on a second thread so that a copy stuck in the pipe can be noticed after 20
             // seconds and released, instead of hanging the whole test run.
             auto copy = std::async(std::launch::async, [&t] { t.CopySource(); });
             if (copy.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                 ADD_FAILURE() << "the copy is blocked in the pipe";
                 const int fd =
                     open((FaultSuite::Home() / "src/pipe").c_str(), O_WRONLY | O_NONBLOCK);
                 close(fd);  // lets the copy go on
             }
             // Check reads the outcome that the other thread writes, so the copy must have ended
             // before this function returns.
             copy.wait();
         },
         [](FaultSuite& t) {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(t.outcome.bFailed);
         }},
        {"LinkToADeviceIsSkipped", false,
         [] {
             // Should the device be read after all, the file size limit ends the process.
             const struct rlimit limit = {64 << 20, RLIM_INFINITY};
             // The soft limit is 64 MiB, 67,108,864 bytes; writing past it raises SIGXFSZ, which
             // ends the process by default. It stays in force for the rest of the process.
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
             fs::create_directories(FaultSuite::Home() / "src");
             fs::create_symlink("/dev/zero", FaultSuite::Home() / "src/zero");
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [](FaultSuite& t) {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(t.outcome.bFailed);
         }},
        {"DestinationInsideTheSourceIsNotCopiedIntoItself", false,
         [] {
             FaultSuite::Write("src/a.txt", "a");
             FaultSuite::Write("src/Sub/b.txt", "b");
             fs::create_directories(FaultSuite::Home() / "src/Sub/out");
         },
         [](FaultSuite& t) { t.CopySource("C:\\src\\Sub\\out"); },
         [](FaultSuite& t) {
             // Sub arrives without its out folder: the destination is left out where the walk
             // meets it, and leaving it out is no failure.
             EXPECT_EQ(FaultSuite::Tree("src/Sub/out"),
                       (std::set<std::string>{"Sub/", "Sub/b.txt", "a.txt"}));
             EXPECT_FALSE(t.outcome.bFailed);
         }},
        {"InstalledFilesGetTheUmaskAndKeepExecuteBits", false,
         [] {
             umask(027);  // read by the first copy of the process
             for (const auto& [name, mode] :
                  std::vector<std::pair<std::string, mode_t>>{{"all-write", 0666},
                                                              {"all-exec", 0777},
                                                              {"read-only", 0444},
                                                              {"owner-exec", 0700}}) {
                 FaultSuite::Write("src/" + name, name);
                 // The mode is set by chmod because the mode given at creation is cut by the
                 // umask, while chmod sets exactly these bits.
                 ASSERT_EQ(chmod((FaultSuite::Home() / "src" / name).c_str(), mode), 0);
             }
         },
         nullptr,
         [](FaultSuite& t) {
             EXPECT_EQ(FaultSuite::ModeOf("dest/all-write"), 0640u);
             EXPECT_EQ(FaultSuite::ModeOf("dest/all-exec"), 0750u);
             EXPECT_EQ(FaultSuite::ModeOf("dest/read-only"), 0640u);
             // The installed mode is read and write for all plus the source's execute bits, less
             // the umask: 0700 gives 0766, and without 027 that is 0740. In the same way 0444
             // becomes 0666 and then 0640, so a read-only source arrives writable for its owner.
             EXPECT_EQ(FaultSuite::ModeOf("dest/owner-exec"), 0740u);
             EXPECT_FALSE(t.outcome.bFailed);
         }},
        // Where the destination has no unnamed files (FAT, FUSE), the writer's named temporary
        // file is made owner-only and gets the installed mode at the commit.
        {"InstalledFilesGetTheUmaskWhereUnnamedFilesAreRefused", false,
         [] {
             umask(027);  // read by the first copy of the process
             // A seccomp filter cannot be taken off again, so the refusal lasts as long as the
             // process does.
             if (!RefuseUnnamedFiles()) {
                 GTEST_SKIP() << "unnamed files cannot be refused here (seccomp)";
             }
             for (const auto& [name, mode] : std::vector<std::pair<std::string, mode_t>>{
                      {"all-write", 0666}, {"all-exec", 0777}, {"read-only", 0444}}) {
                 FaultSuite::Write("src/" + name, name);
                 ASSERT_EQ(chmod((FaultSuite::Home() / "src" / name).c_str(), mode), 0);
             }
         },
         nullptr,
         [](FaultSuite& t) {
             // The exact list also shows that no temporary file was left beside the installed
             // ones.
             EXPECT_EQ(FaultSuite::Tree("dest"),
                       (std::set<std::string>{"all-exec", "all-write", "read-only"}));
             EXPECT_EQ(FaultSuite::ModeOf("dest/all-write"), 0640u);
             EXPECT_EQ(FaultSuite::ModeOf("dest/all-exec"), 0750u);
             EXPECT_EQ(FaultSuite::ModeOf("dest/read-only"), 0640u);
             EXPECT_FALSE(t.outcome.bFailed);
         }},
        // A link in a target's place is a name like any other: the file takes its place, and
        // what it pointed to, a folder or a read-only file, stays as it was.
        {"LinkInATargetsPlaceIsReplacedNotFollowed", false,
         [] {
             FaultSuite::Write("src/to-folder.txt", "new to-folder");
             FaultSuite::Write("src/to-read-only.txt", "new to-read-only");
             FaultSuite::Write("elsewhere/Folder/kept.txt", "kept");
             FaultSuite::Write("elsewhere/read-only.txt", "read-only");
             const fs::path elsewhere = FaultSuite::Home() / "elsewhere";
             ASSERT_EQ(chmod((elsewhere / "read-only.txt").c_str(), 0444), 0);
             fs::create_directories(FaultSuite::Home() / "dest");
             fs::create_directory_symlink(elsewhere / "Folder",
                                          FaultSuite::Home() / "dest/to-folder.txt");
             fs::create_symlink(elsewhere / "read-only.txt",
                                FaultSuite::Home() / "dest/to-read-only.txt");
         },
         nullptr,
         [](FaultSuite& t) {
             for (const std::string name : {"to-folder", "to-read-only"}) {
                 const fs::path target = fs::path("dest") / (name + ".txt");
                 // symlink_status looks at the entry itself; following the link would accept a
                 // link to a regular file as well.
                 EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(FaultSuite::Home() / target)))
                     << name;
                 EXPECT_EQ(FaultSuite::Read(target), "new " + name);
             }
             EXPECT_EQ(FaultSuite::Tree("elsewhere"),
                       (std::set<std::string>{"Folder/", "Folder/kept.txt", "read-only.txt"}));
             EXPECT_EQ(FaultSuite::Read("elsewhere/read-only.txt"), "read-only");
             // Neither the bytes nor the mode were changed through the link. A link to a read-only
             // file is replaced, whereas a target that is itself read-only, as in the next case,
             // is not.
             EXPECT_EQ(FaultSuite::ModeOf("elsewhere/read-only.txt"), 0444u);
             EXPECT_FALSE(t.outcome.bFailed);
         }},
        {"ReadOnlyTargetIsNotReplaced", false,
         [] {
             FaultSuite::Write("src/a.txt", "new");
             FaultSuite::Write("src/b.txt", "b");
             FaultSuite::Write("dest/a.txt", "old");
             // Replacing a file by rename needs write access to the folder only, so the system
             // would allow it here; the refusal has to come from the copy, and that holds for root
             // too.
             ASSERT_EQ(chmod((FaultSuite::Home() / "dest/a.txt").c_str(), 0444), 0);
         },
         nullptr,
         [](FaultSuite& t) {
             EXPECT_EQ(FaultSuite::Read("dest/a.txt"), "old");
             EXPECT_EQ(FaultSuite::Read("dest/b.txt"), "b");
             // The one question is about a.txt and gets the default answer OK, and the file is
             // kept all the same. b.txt has no older file to ask about.
             EXPECT_EQ(t.observer().questions.size(), 1u);
             EXPECT_TRUE(t.outcome.bFailed);
         }},
        {"DanglingLinkCountsAsFailed", false,
         [] {
             fs::create_directories(FaultSuite::Home() / "src");
             fs::create_symlink("nothing", FaultSuite::Home() / "src/gone");
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [](FaultSuite& t) {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(t.outcome.bFailed);
         }},
        {"UnreadableSourceFileCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/secret.txt", "secret");
             ASSERT_EQ(chmod((FaultSuite::Home() / "src/secret.txt").c_str(), 0), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [](FaultSuite& t) {
             // The exact list also rules out an empty secret.txt left behind by the failed read.
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(t.outcome.bFailed);
         }},
        {"UnreadableSourceFolderCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/Locked/f.txt", "f");
             ASSERT_EQ(chmod((FaultSuite::Home() / "src/Locked").c_str(), 0), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [](FaultSuite& t) {
             EXPECT_EQ(FaultSuite::Read("dest/z.txt"), "z");
             // Only the file is checked: whether an empty Locked folder appears in the destination
             // is left open.
             EXPECT_FALSE(fs::exists(FaultSuite::Home() / "dest/Locked/f.txt"));
             EXPECT_TRUE(t.outcome.bFailed);
         }},
        {"FolderThatCanBeEnteredButNotListedCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/Unlisted/f.txt", "f");
             // Mode 0311 gives the owner write and enter but not read, so f.txt could be opened by
             // name while listing the folder fails.
             ASSERT_EQ(chmod((FaultSuite::Home() / "src/Unlisted").c_str(), 0311), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [](FaultSuite& t) {
             // Never taken for an empty folder: the failure message, not "finished".
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"Unlisted/", "z.txt"}));
             EXPECT_TRUE(t.outcome.bFailed);
             // The bar's total is what the copy went through.
             EXPECT_EQ(t.MeasureSource(), 1);
         }},
        {"UnwritableTargetFolderCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/Sub/x.txt", "x");
             FaultSuite::Write("src/z.txt", "z");
             fs::create_directories(FaultSuite::Home() / "dest/Sub");
             ASSERT_EQ(chmod((FaultSuite::Home() / "dest/Sub").c_str(), 0555), 0);
         },
         nullptr,
         [](FaultSuite& t) {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"Sub/", "z.txt"}));
             // x.txt has no older file in dest/Sub, so the refused write must end in a failure
             // without a question being asked.
             EXPECT_TRUE(t.observer().questions.empty());
             EXPECT_TRUE(t.outcome.bFailed);
         }},
    };
    return cases;
}

// A case of the table by its place, and the copy's mode; both print by name in the test list.
struct CaseRef {
    std::size_t index;
};
enum class Mode { Plain, Compressed };

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type; otherwise the parameter prints as raw bytes.
void PrintTo(const CaseRef& ref, std::ostream* os) {
    *os << Cases()[ref.index].name;
}
void PrintTo(Mode mode, std::ostream* os) {
    *os << (mode == Mode::Compressed ? "Compressed" : "Plain");
}

// Takes its length from the table, so a new row becomes a test without a change here.
std::vector<CaseRef> EveryCase() {
    std::vector<CaseRef> refs;
    for (std::size_t i = 0; i < Cases().size(); ++i) {
        refs.push_back({i});
    }
    return refs;
}

class FaultSuiteTest : public FaultSuite,
                       public ::testing::WithParamInterface<std::tuple<CaseRef, Mode>> {};

TEST_P(FaultSuiteTest, EndsSafely) {
    const FaultCase& c = Cases()[std::get<0>(GetParam()).index];
    // Asked before arrange, so a skipped case has created and locked nothing.
    if (c.bNeedsUnprivileged && !RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    m_bCompressed = std::get<1>(GetParam()) == Mode::Compressed;
    // Some cases use src without making it, such as the one that calls mkfifo there, and
    // CopySource has to be able to enter it.
    fs::create_directories(Home() / "src");
    c.arrange();
    // GTEST_SKIP inside arrange returns from that function only, so the body has to ask before it
    // goes on to the copy.
    if (IsSkipped()) {
        return;  // what the case arranges cannot be had here
    }
    if (c.run) {
        c.run(*this);
    } else {
        CopySource();
    }
    c.check(*this);
    fs::current_path(Home());
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultSuiteTest,
                         ::testing::Combine(::testing::ValuesIn(EveryCase()),
                                            ::testing::Values(Mode::Plain, Mode::Compressed)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so the name of a new row must keep to that. A
                             // result is DanglingLinkCountsAsFailed_Plain.
                             return std::string(Cases()[std::get<0>(info.param).index].name) +
                                    (std::get<1>(info.param) == Mode::Compressed ? "_Compressed"
                                                                                 : "_Plain");
                         });

}  // namespace
