// The copy through held folders: the delivery in C:\delivery with its source folder src, the
// destination C:\dest, private files in C:\private. Links and swaps made while the copy runs
// are made from the observer, between two files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/copy_tree.h"
#include "engine/destination_path.h"
#include "engine_fixture.h"
#include "platform/kernel/source_tree.h"
#include "platform/kernel/times.h"
#include "tests/support/mscompress.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// Long enough for mscompress, which cuts the output of a few bytes short.
std::string Text(const std::string& line) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += line + " " + std::to_string(i) + "\n";
    }
    return text;
}

class HeldFoldersTest : public EngineTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Write("private/key", "the reader's private key");
        Write("private/folder/notes.txt", "private notes");
        fs::create_directories(Home() / "dest");
    }

    // The copy of delivery/src, in the case's mode, standard error kept in told.
    CopyOutcome CopySource(bool withProgress = false) {
        CopyOptions options = Options();
        options.bCompressed = GetParam();
        EnterFolder("delivery");
        options.pDelivery = std::make_shared<const win::SourceRoot>(".");
        EnterFolder("delivery/src");
        testing::internal::CaptureStderr();
        const CopyOutcome outcome =
            withProgress ? CopyWithProgress(options, m_observer) : CopyTree(options, m_observer);
        told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fs::current_path(), Home() / "delivery/src");
        return outcome;
    }

    static void Link(const fs::path& target, const fs::path& at, uid_t owner = uid_t(-1)) {
        fs::create_symlink(target, Home() / at);
        if (owner != uid_t(-1)) {
            ASSERT_EQ(lchown((Home() / at).c_str(), owner, owner), 0);
        }
    }

    // The report of the entry at path below the source folder; fails the case when none.
    const EntryReport* Report(const std::string& path) const {
        for (const EntryReport& report : m_observer.entries) {
            if (report.path == path) {
                return &report;
            }
        }
        ADD_FAILURE() << "no report of " << path;
        return nullptr;
    }

    std::vector<std::string> ReportedPaths() const {
        std::vector<std::string> paths;
        for (const EntryReport& report : m_observer.entries) {
            paths.push_back(report.path);
        }
        return paths;
    }

    std::string told;
};

// Links that lead out of the delivery are never followed, whether they were there before the
// copy or an entry is swapped for one while it runs; links within it are.
TEST_P(HeldFoldersTest, ReadsNothingOutsideTheDelivery) {
    Write("delivery/shared.txt", Text("shared by two books"));
    Write("delivery/lib/x.txt", Text("library"));
    if (GetParam()) {
        // Expanded through the link as any file of the delivery.
        MscompressInPlace(Home() / "delivery/shared.txt");
        MscompressInPlace(Home() / "delivery/lib/x.txt");
    }
    Write("delivery/src/a.txt", "a");
    Write("delivery/src/b.txt", "b");
    Write("delivery/src/c/inside.txt", "c");
    Link("../shared.txt", "delivery/src/in.txt");
    Link("../lib", "delivery/src/indir");
    Link(Home() / "private/key", "delivery/src/out.txt");
    Link("../../private/folder", "delivery/src/outdir");
    // Swapped after the listing, while the copy is at a.txt.
    m_observer.onShowFile = [&](const std::string& name, const std::string&) {
        if (name == "a.txt") {
            fs::remove(Home() / "delivery/src/b.txt");
            Link(Home() / "private/key", "delivery/src/b.txt");
            fs::rename(Home() / "delivery/src/c", Home() / "delivery/c-moved");
            Link(Home() / "private/folder", "delivery/src/c");
        }
    };

    const CopyOutcome outcome = CopySource();

    EXPECT_TRUE(outcome.bFailed);
    EXPECT_EQ(Tree("dest"), (std::set<std::string>{"a.txt", "in.txt", "indir/", "indir/x.txt"}));
    EXPECT_EQ(Read("dest/in.txt"), Text("shared by two books"));
    EXPECT_EQ(Read("dest/indir/x.txt"), Text("library"));
    for (const char* path : {"b.txt", "c", "out.txt", "outdir"}) {
        const EntryReport* report = Report(path);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->outcome, EntryOutcome::LinkOutside) << path;
        EXPECT_NE(told.find("'src/" + std::string(path) +
                            "' was not copied: it is a link that "
                            "leads outside"),
                  std::string::npos)
            << told;
    }
    EXPECT_EQ(Report("in.txt")->outcome, EntryOutcome::Copied);
}

// A target folder swapped for a link after the copy opened it: its files go into the folder
// held. One planted by another user before the copy reaches it is not followed.
TEST_P(HeldFoldersTest, WritesNothingOutsideTheDestination) {
    Write("delivery/src/first.txt", "1");
    Write("delivery/src/held/a.txt", "a");
    Write("delivery/src/held/b.txt", "b");
    Write("delivery/src/planted/c.txt", "c");
    fs::create_directories(Home() / "elsewhere");
    const bool root = geteuid() == 0;
    m_observer.onShowFile = [&](const std::string& name, const std::string& target) {
        if (name == "first.txt" && root) {
            Link(Home() / "elsewhere", "dest/planted", kNobody);
        }
        if (name == "a.txt" && target.find("held") != std::string::npos) {
            fs::rename(Home() / "dest/held", Home() / "dest/held-moved");
            Link(Home() / "elsewhere", "dest/held");
        }
    };

    const CopyOutcome outcome = CopySource();

    EXPECT_EQ(Tree("elsewhere"), std::set<std::string>{});
    EXPECT_EQ(Tree("dest/held-moved"), (std::set<std::string>{"a.txt", "b.txt"}));
    if (!root) {
        GTEST_SKIP() << "another user's link needs root to be made";
    }
    EXPECT_TRUE(outcome.bFailed);
    const EntryReport* planted = Report("planted");
    ASSERT_NE(planted, nullptr);
    EXPECT_EQ(planted->outcome, EntryOutcome::Failed);
    EXPECT_TRUE(planted->folder);
    EXPECT_EQ(planted->error, win::ERROR_ACCESS_DENIED);
    EXPECT_NE(told.find("'src/planted' was not copied: '" + (Home() / "dest/planted").string() +
                        "' is a link of another user"),
              std::string::npos)
        << told;
}

// Each folder is listed as the copy enters it and each question is asked with the file as it
// is then: a file added while a question waits is copied, and the next question shows the size
// and date that its file has by then.
TEST_P(HeldFoldersTest, TheQuestionShowsTheFileAsItIsAndAFileAddedMeanwhileIsCopied) {
    Write("delivery/src/a.txt", "new a");
    Write("delivery/src/b.txt", "new b");
    Write("delivery/src/sub/old.txt", "old");
    Write("dest/a.txt", "older a");
    Write("dest/b.txt", "older b");
    m_observer.answer = [&](const OverwriteQuestion& question) {
        if (question.strFileName == "a.txt") {
            Write("delivery/src/b.txt", std::string(12345, 'b'));
            SetWriteTime("delivery/src/b.txt", 1'000'000'000);
            Write("delivery/src/sub/added.txt", "added while asked");
        }
        return Answer(DialogResult::Ok);
    };

    const CopyOutcome outcome = CopySource(true);

    EXPECT_FALSE(outcome.bFailed);
    ASSERT_EQ(m_observer.questions.size(), 2u);
    const OverwriteQuestion& b = m_observer.questions[1].question;
    EXPECT_EQ(b.strFileName, "b.txt");
    EXPECT_EQ(b.nSize2, 12345);
    const win::FILETIME date = win::FileTimeFromUnix(1'000'000'000, 0);
    EXPECT_EQ(b.ftTime2.dwLowDateTime, date.dwLowDateTime);
    EXPECT_EQ(b.ftTime2.dwHighDateTime, date.dwHighDateTime);
    EXPECT_EQ(b.nSize1, 7);
    EXPECT_EQ(Read("dest/b.txt"), std::string(12345, 'b'));
    EXPECT_EQ(Read("dest/sub/added.txt"), "added while asked");
}

// What became of every entry, in copy order, with the bytes of each file written.
TEST_P(HeldFoldersTest, EveryEntryIsReportedInCopyOrder) {
    Write("delivery/src/.cache/x", "left behind");
    Write("delivery/src/a.txt", "aaaa");
    Write("delivery/src/b.txt", "bb");
    Write("delivery/src/c.txt", "c");
    ASSERT_EQ(mkfifo((Home() / "delivery/src/d.pipe").c_str(), 0644), 0);
    Write("delivery/src/sub/e.txt", "eeeee");
    Write("dest/b.txt", "older");
    Write("dest/c.txt", "older");
    m_observer.answer = [](const OverwriteQuestion& question) {
        return Answer(question.strFileName == "b.txt" ? DialogResult::Cancel : DialogResult::Ok);
    };

    const CopyOutcome outcome = CopySource();

    EXPECT_TRUE(outcome.bFailed);
    EXPECT_EQ(ReportedPaths(), (std::vector<std::string>{".cache", "a.txt", "b.txt", "c.txt",
                                                         "d.pipe", "sub", "sub/e.txt"}));
    const std::vector<EntryOutcome> outcomes = {
        EntryOutcome::LeftBehind, EntryOutcome::Copied, EntryOutcome::Kept,  EntryOutcome::Replaced,
        EntryOutcome::Failed,     EntryOutcome::Copied, EntryOutcome::Copied};
    const std::vector<std::int64_t> bytes = {0, 4, 0, 1, 0, 0, 5};
    for (std::size_t i = 0; i < m_observer.entries.size() && i < outcomes.size(); ++i) {
        const EntryReport& report = m_observer.entries[i];
        EXPECT_EQ(report.outcome, outcomes[i]) << report.path;
        EXPECT_EQ(report.bytes, bytes[i]) << report.path;
        EXPECT_EQ(report.folder, report.path == ".cache" || report.path == "sub") << report.path;
    }
    EXPECT_EQ(Report("d.pipe")->error, win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(Report("sub/e.txt")->target, "C:\\dest\\sub\\e.txt");
}

// The source folder itself reached through a link that leads outside the delivery: nothing of
// it is read.
TEST_P(HeldFoldersTest, ASourceFolderOutsideTheDeliveryIsNotCopied) {
    fs::create_directories(Home() / "delivery");
    Link("../private/folder", "delivery/src");
    CopyOptions options = Options();
    options.bCompressed = GetParam();
    EnterFolder("delivery");
    options.pDelivery = std::make_shared<const win::SourceRoot>(".");
    fs::current_path(Home() / "delivery/src");
    testing::internal::CaptureStderr();
    const CopyOutcome outcome = CopyTree(options, m_observer);
    told = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(outcome.bFailed);
    EXPECT_EQ(Tree("dest"), std::set<std::string>{});
    ASSERT_EQ(m_observer.entries.size(), 1u);
    EXPECT_EQ(m_observer.entries[0].outcome, EntryOutcome::LinkOutside);
    EXPECT_EQ(told,
              "Setup: 'src' was not copied: it leads outside the folder that holds "
              "SETUP.INI\n");
}

// The destination inside the source, held by the caller and renamed before the copy: the copy
// knows it by the folder held and leaves it out, not by the path it had.
TEST_P(HeldFoldersTest, TheHeldDestinationInsideTheSourceIsLeftOutUnderANewName) {
    Write("delivery/src/a.txt", "a");
    fs::create_directories(Home() / "delivery/src/out");
    std::unique_ptr<win::TargetFolder> destination = OpenDestinationPath("C:\\delivery\\src\\out");
    ASSERT_NE(destination, nullptr);
    fs::rename(Home() / "delivery/src/out", Home() / "delivery/src/zout");
    CopyOptions options = Options("C:\\delivery\\src\\out");
    options.bCompressed = GetParam();
    options.pDestination = destination.get();
    EnterFolder("delivery/src");

    const CopyOutcome outcome = CopyTree(options, m_observer);

    EXPECT_FALSE(outcome.bFailed);
    EXPECT_EQ(Tree("delivery/src/zout"), std::set<std::string>{"a.txt"});
    const EntryReport* zout = Report("zout");
    ASSERT_NE(zout, nullptr);
    EXPECT_EQ(zout->outcome, EntryOutcome::LeftBehind);
}

INSTANTIATE_TEST_SUITE_P(Modes, HeldFoldersTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compressed" : "Plain"; });

}  // namespace
