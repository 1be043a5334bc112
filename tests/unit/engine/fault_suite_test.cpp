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

#include "core/state.h"
#include "engine/copy_progress.h"
#include "engine/copy_tree.h"
#include "engine_fixture.h"
#include "tests/support/run_unprivileged.h"

namespace fs = std::filesystem;

namespace {

struct FaultCase {
    const char* name;
    bool bNeedsUnprivileged;
    std::function<void()> arrange;  // writes below $HOME; src is the source folder
    // The copy (CopyTree into C:\dest from src) when not set.
    std::function<void()> run;
    std::function<void()> check;
};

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
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    static void CopySource(const std::string& strDest = "C:\\dest") {
        EnterFolder("src");
        fs::create_directories(Home() / "dest");
        CopyTree(strDest);
        fs::current_path(Home());
    }

    static std::set<std::string> TopLevel() {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Home())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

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

const std::vector<FaultCase>& Cases() {
    static const std::vector<FaultCase> cases = {
        {"NameWithABackslashLeavesNeitherFolder", false,
         [] {
             // Outside the source folder, beside it; the destination is one level deeper.
             FaultSuite::Write("evil.txt", "outside the source");
             FaultSuite::Write(".config/autostart/evil.desktop", "outside the source");
             FaultSuite::Write("src/..\\evil.txt", "planted");
             FaultSuite::Write("src/..\\.config\\autostart\\evil.desktop", "planted");
             FaultSuite::Write("src/..\\Sub\\x/inside.txt", "inside");
             FaultSuite::Write("src/C:evil.txt", "drive");
             FaultSuite::Write("src/ok.txt", "ok");
             fs::create_directories(FaultSuite::Home() / "out/.config/autostart");
             fs::create_directories(FaultSuite::Home() / "out/dest");
         },
         [] { FaultSuite::CopySource("C:\\out\\dest"); },
         [] {
             EXPECT_EQ(
                 FaultSuite::Tree("out"),
                 (std::set<std::string>{".config/", ".config/autostart/", "dest/", "dest/ok.txt"}));
             EXPECT_EQ(FaultSuite::Read("evil.txt"), "outside the source");
             EXPECT_EQ(FaultSuite::Read(".config/autostart/evil.desktop"), "outside the source");
             EXPECT_EQ(FaultSuite::TopLevel(),
                       (std::set<std::string>{".config", "dest", "evil.txt", "out", "src"}));
             EXPECT_TRUE(g_bCopyFailed);
         }},
        {"OddNamesArriveByteForByte", false,
         [] {
             for (const std::string& name : kOddNames) {
                 FaultSuite::Write("src/" + name, "bytes of " + name);
             }
         },
         nullptr,
         [] {
             for (const std::string& name : kOddNames) {
                 EXPECT_EQ(FaultSuite::Read("dest/" + name), "bytes of " + name) << name;
             }
             EXPECT_EQ(FaultSuite::Tree("dest").size(), kOddNames.size());
             EXPECT_FALSE(g_bCopyFailed);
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
             FaultSuite::Write("dest/!", "a longer file that sorts first");
         },
         nullptr,
         [] {
             ASSERT_EQ(g_fake.questions.size(), 3u);
             for (const FakeInterface::Question& asked : g_fake.questions) {
                 const std::string& name = asked.question.strFileName;
                 const std::string old = name == "?" ? "old" : name == "*" ? "older" : "oldest one";
                 EXPECT_EQ(asked.question.nSize1, static_cast<std::int64_t>(old.size())) << name;
                 EXPECT_EQ(asked.question.nSize2, static_cast<std::int64_t>(13 + name.size()))
                     << name;
                 EXPECT_EQ(FaultSuite::Read("dest/" + name), "new bytes of " + name);
             }
             EXPECT_FALSE(g_bCopyFailed);
         }},
        {"PipeInTheSourceIsSkippedWithoutBlocking", false,
         [] {
             ASSERT_EQ(mkfifo((FaultSuite::Home() / "src/pipe").c_str(), 0644), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         [] {
             auto copy = std::async(std::launch::async, [] { FaultSuite::CopySource(); });
             if (copy.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                 ADD_FAILURE() << "the copy is blocked in the pipe";
                 const int fd =
                     open((FaultSuite::Home() / "src/pipe").c_str(), O_WRONLY | O_NONBLOCK);
                 close(fd);  // lets the copy go on
             }
             copy.wait();
         },
         [] {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(g_bCopyFailed);
         }},
        {"LinkToADeviceIsSkipped", false,
         [] {
             // Should the device be read after all, the file size limit ends the process.
             const struct rlimit limit = {64 << 20, RLIM_INFINITY};
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
             fs::create_directories(FaultSuite::Home() / "src");
             fs::create_symlink("/dev/zero", FaultSuite::Home() / "src/zero");
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [] {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(g_bCopyFailed);
         }},
        {"DestinationInsideTheSourceIsNotCopiedIntoItself", false,
         [] {
             FaultSuite::Write("src/a.txt", "a");
             FaultSuite::Write("src/Sub/b.txt", "b");
             fs::create_directories(FaultSuite::Home() / "src/Sub/out");
         },
         [] { FaultSuite::CopySource("C:\\src\\Sub\\out"); },
         [] {
             EXPECT_EQ(FaultSuite::Tree("src/Sub/out"),
                       (std::set<std::string>{"Sub/", "Sub/b.txt", "a.txt"}));
             EXPECT_FALSE(g_bCopyFailed);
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
                 ASSERT_EQ(chmod((FaultSuite::Home() / "src" / name).c_str(), mode), 0);
             }
         },
         nullptr,
         [] {
             EXPECT_EQ(FaultSuite::ModeOf("dest/all-write"), 0640u);
             EXPECT_EQ(FaultSuite::ModeOf("dest/all-exec"), 0750u);
             EXPECT_EQ(FaultSuite::ModeOf("dest/read-only"), 0640u);
             EXPECT_EQ(FaultSuite::ModeOf("dest/owner-exec"), 0740u);
             EXPECT_FALSE(g_bCopyFailed);
         }},
        {"ReadOnlyTargetIsNotReplaced", false,
         [] {
             FaultSuite::Write("src/a.txt", "new");
             FaultSuite::Write("src/b.txt", "b");
             FaultSuite::Write("dest/a.txt", "old");
             ASSERT_EQ(chmod((FaultSuite::Home() / "dest/a.txt").c_str(), 0444), 0);
         },
         nullptr,
         [] {
             EXPECT_EQ(FaultSuite::Read("dest/a.txt"), "old");
             EXPECT_EQ(FaultSuite::Read("dest/b.txt"), "b");
             EXPECT_EQ(g_fake.questions.size(), 1u);
             EXPECT_TRUE(g_bCopyFailed);
         }},
        {"DanglingLinkCountsAsFailed", false,
         [] {
             fs::create_directories(FaultSuite::Home() / "src");
             fs::create_symlink("nothing", FaultSuite::Home() / "src/gone");
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [] {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(g_bCopyFailed);
         }},
        {"UnreadableSourceFileCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/secret.txt", "secret");
             ASSERT_EQ(chmod((FaultSuite::Home() / "src/secret.txt").c_str(), 0), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [] {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"z.txt"}));
             EXPECT_TRUE(g_bCopyFailed);
         }},
        {"UnreadableSourceFolderCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/Locked/f.txt", "f");
             ASSERT_EQ(chmod((FaultSuite::Home() / "src/Locked").c_str(), 0), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [] {
             EXPECT_EQ(FaultSuite::Read("dest/z.txt"), "z");
             EXPECT_FALSE(fs::exists(FaultSuite::Home() / "dest/Locked/f.txt"));
             EXPECT_TRUE(g_bCopyFailed);
         }},
        {"FolderThatCanBeEnteredButNotListedCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/Unlisted/f.txt", "f");
             ASSERT_EQ(chmod((FaultSuite::Home() / "src/Unlisted").c_str(), 0311), 0);
             FaultSuite::Write("src/z.txt", "z");
         },
         nullptr,
         [] {
             // Never taken for an empty folder: the failure message, not "finished".
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"Unlisted/", "z.txt"}));
             EXPECT_TRUE(g_bCopyFailed);
             // The bar's total is what the copy went through.
             FaultSuite::EnterFolder("src");
             EXPECT_EQ(MeasureTree("C:\\dest"), 1);
             fs::current_path(FaultSuite::Home());
         }},
        {"UnwritableTargetFolderCountsAsFailed", true,
         [] {
             FaultSuite::Write("src/Sub/x.txt", "x");
             FaultSuite::Write("src/z.txt", "z");
             fs::create_directories(FaultSuite::Home() / "dest/Sub");
             ASSERT_EQ(chmod((FaultSuite::Home() / "dest/Sub").c_str(), 0555), 0);
         },
         nullptr,
         [] {
             EXPECT_EQ(FaultSuite::Tree("dest"), (std::set<std::string>{"Sub/", "z.txt"}));
             EXPECT_TRUE(g_fake.questions.empty());
             EXPECT_TRUE(g_bCopyFailed);
         }},
    };
    return cases;
}

class FaultSuiteTest : public FaultSuite,
                       public ::testing::WithParamInterface<std::tuple<std::size_t, bool>> {};

TEST_P(FaultSuiteTest, EndsSafely) {
    const FaultCase& c = Cases()[std::get<0>(GetParam())];
    if (c.bNeedsUnprivileged && !RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    g_bCompressed = std::get<1>(GetParam()) ? win::TRUE : win::FALSE;
    fs::create_directories(Home() / "src");
    c.arrange();
    if (c.run) {
        c.run();
    } else {
        CopySource();
    }
    c.check();
    fs::current_path(Home());
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultSuiteTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, Cases().size()),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(Cases()[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) ? "_Compressed" : "_Plain");
                         });

}  // namespace
