// The tree copy on a temporary drive C:, source in C:\src, destination C:\dest.
#include <sys/stat.h>

#include <filesystem>

#include "engine/copy_progress.h"
#include "engine/copy_tree.h"
#include "engine_fixture.h"
#include "platform/kernel/times.h"

namespace fs = std::filesystem;

namespace {

class CopyTreeTest : public EngineTest {
  protected:
    // Copies C:\src into the destination, as the worker does, and checks that the current
    // directory is the source folder again afterwards.
    CopyOutcome CopySource(const std::string& strDest = "C:\\dest") {
        EnterFolder("src");
        fs::create_directories(Home() / "dest");
        const CopyOutcome outcome = CopyTree(Options(strDest), m_observer);
        EXPECT_EQ(fs::current_path(), Home() / "src");
        return outcome;
    }

    std::vector<std::string> QuestionNames() const {
        std::vector<std::string> names;
        for (const FakeObserver::Question& asked : m_observer.questions) {
            names.push_back(asked.question.strFileName);
        }
        return names;
    }
};

TEST_F(CopyTreeTest, CopiesFilesAndFoldersButNoFolderWhoseNameBeginsWithADot) {
    Write("src/a.txt", "alpha");
    Write("src/Sub/b.txt", "beta");
    Write("src/.cfg/c.txt", "gamma");
    Write("src/.d", "delta");
    fs::create_directories(Home() / "src/Empty");

    const CopyOutcome outcome = CopySource();

    EXPECT_EQ(Tree("dest"), (std::set<std::string>{".d", "Empty/", "Sub/", "Sub/b.txt", "a.txt"}));
    EXPECT_EQ(Read("dest/a.txt"), "alpha");
    EXPECT_EQ(Read("dest/Sub/b.txt"), "beta");
    EXPECT_EQ(Read("dest/.d"), "delta");
    EXPECT_TRUE(m_observer.questions.empty());
    EXPECT_FALSE(outcome.bStopped);
    EXPECT_FALSE(outcome.bFailed);
}

TEST_F(CopyTreeTest, HandlesEntriesInSearchOrderAndASubfolderBeforeWhatFollowsIt) {
    for (const char* name : {"src/b.txt", "src/A/z.txt", "src/A/y.txt", "src/C.txt"}) {
        Write(name, "new");
        Write(fs::path("dest") / fs::path(name).lexically_relative("src"), "old");
    }

    CopySource();

    EXPECT_EQ(QuestionNames(), (std::vector<std::string>{"y.txt", "z.txt", "b.txt", "C.txt"}));
    EXPECT_EQ(m_observer.questions[0].strCurrentDir, (Home() / "src/A").string());
    EXPECT_EQ(m_observer.questions[2].strCurrentDir, (Home() / "src").string());
}

TEST_F(CopyTreeTest, ReadOnlySourceGivesAWritableCopy) {
    Write("src/locked.txt", "data");
    fs::permissions(Home() / "src/locked.txt", fs::perms::owner_read | fs::perms::group_read);

    CopySource();

    struct stat st {};
    ASSERT_EQ(stat((Home() / "dest/locked.txt").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(Read("dest/locked.txt"), "data");
}

TEST_F(CopyTreeTest, DestinationEndingInABackslashStillLandsInIt) {
    Write("src/a.txt", "alpha");
    Write("src/Sub/b.txt", "beta");

    const CopyOutcome outcome = CopySource("C:\\dest\\");

    EXPECT_EQ(Tree("dest"), (std::set<std::string>{"Sub/", "Sub/b.txt", "a.txt"}));
    EXPECT_FALSE(outcome.bFailed);
}

TEST_F(CopyTreeTest, OverwriteAnswersCancelKeepsOkReplacesYesToAllReplacesAndAsksNoMore) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "Sub/e.txt"}) {
        Write(fs::path("src") / name, std::string("new ") + name);
        Write(fs::path("dest") / name, "old");
    }
    SetWriteTime("src/a.txt", 1000000000);
    SetWriteTime("dest/a.txt", 900000000);
    m_observer.answer = [](const OverwriteQuestion& question) {
        if (question.strFileName == "a.txt") {
            return Answer(DialogResult::Cancel);
        }
        return Answer(DialogResult::Ok, question.strFileName == "c.txt");
    };

    const CopyOutcome outcome = CopySource();

    EXPECT_EQ(QuestionNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(Read("dest/a.txt"), "old");
    EXPECT_EQ(Read("dest/b.txt"), "new b.txt");
    EXPECT_EQ(Read("dest/c.txt"), "new c.txt");
    EXPECT_EQ(Read("dest/d.txt"), "new d.txt");
    EXPECT_EQ(Read("dest/Sub/e.txt"), "new Sub/e.txt");
    EXPECT_TRUE(outcome.bYesToAll);

    // The first pair is the file already there (under "replace the existing file"), the second
    // the file about to be copied (under "with this one").
    const OverwriteQuestion& first = m_observer.questions[0].question;
    EXPECT_EQ(first.nSize1, 3);
    EXPECT_EQ(first.nSize2, 9);
    std::time_t seconds = 0;
    long nanoseconds = 0;
    win::FileTimeToUnix(first.ftTime1, &seconds, &nanoseconds);
    EXPECT_EQ(seconds, 900000000);
    win::FileTimeToUnix(first.ftTime2, &seconds, &nanoseconds);
    EXPECT_EQ(seconds, 1000000000);
}

TEST_F(CopyTreeTest, SizesOf2GiBAndMoreReachTheQuestionWhole) {
    Write("src/big.bin", "");
    Write("dest/big.bin", "");
    fs::resize_file(Home() / "src/big.bin", std::int64_t{5} << 30);  // sparse: no disk used
    fs::resize_file(Home() / "dest/big.bin", std::int64_t{3} << 30);
    m_observer.answer = [](const OverwriteQuestion&) { return Answer(DialogResult::Cancel); };

    CopySource();

    ASSERT_EQ(m_observer.questions.size(), 1u);
    EXPECT_EQ(m_observer.questions[0].question.nSize1, std::int64_t{3} << 30);
    EXPECT_EQ(m_observer.questions[0].question.nSize2, std::int64_t{5} << 30);
}

TEST_F(CopyTreeTest, QuestionThatCouldNotBeShownKeepsTheFile) {
    Write("src/a.txt", "new");
    Write("dest/a.txt", "old");
    m_observer.answer = [](const OverwriteQuestion&) { return Answer(DialogResult::NotShown); };

    const CopyOutcome outcome = CopySource();

    EXPECT_EQ(Read("dest/a.txt"), "old");
    EXPECT_TRUE(outcome.bFailed);
}

TEST_F(CopyTreeTest, CancelSeenInsideASubfolderStopsEveryLevel) {
    Write("src/a.txt", "a");
    Write("src/B/x.txt", "new x");
    Write("src/B/y.txt", "y");
    Write("src/B/Z-Inner/z.txt", "z");
    Write("src/c.txt", "c");
    Write("src/D/w.txt", "w");
    Write("dest/B/x.txt", "old x");
    // The cancel arrives while x.txt is asked about; the flag is not set yet, as happens when
    // the interface has set only the event.
    m_observer.answer = [this](const OverwriteQuestion&) {
        win::SetEvent(m_evCancel);
        return Answer(DialogResult::Ok);
    };

    EXPECT_TRUE(CopySource().bStopped);

    EXPECT_EQ(Tree("dest"), (std::set<std::string>{"B/", "B/x.txt", "a.txt"}));
    EXPECT_EQ(Read("dest/B/x.txt"), "new x");  // the entry at hand is finished first
}

TEST_F(CopyTreeTest, CancelledFlagStopsALevelBeforeItListsAnything) {
    Write("src/a.txt", "a");
    m_bCancelled = win::TRUE;

    EXPECT_TRUE(CopySource().bStopped);

    EXPECT_TRUE(Tree("dest").empty());
}

TEST_F(CopyTreeTest, SubfolderThatCannotBeEnteredIsSkippedAndCountsAsFailed) {
    Write("src/a.txt", "new");
    Write("dest/a.txt", "old");
    Write("src/Gone/x.txt", "x");
    Write("src/z.txt", "z");
    // Listed, then gone before the copy reaches it (permission bits would not stop root).
    m_observer.answer = [](const OverwriteQuestion&) {
        fs::remove_all(Home() / "src/Gone");
        return Answer(DialogResult::Ok);
    };

    const CopyOutcome outcome = CopySource();

    EXPECT_FALSE(outcome.bStopped);
    // Never the parent listed again in its place.
    EXPECT_EQ(Tree("dest"), (std::set<std::string>{"Gone/", "a.txt", "z.txt"}));
    EXPECT_TRUE(outcome.bFailed);
}

TEST_F(CopyTreeTest, PathsOf260CharactersOrMoreAreRefusedAndTheCopyGoesOn) {
    // C:\ and 240 characters: "\b.txt" fits in 259, the longer names do not.
    const std::string strFolder(240, 'd');
    const std::string strLongName(20, 'a');
    Write("src/" + strLongName, "long");
    Write("src/" + strLongName + "-folder/x.txt", "x");
    Write("src/b.txt", "b");
    EnterFolder("src");
    fs::create_directories(Home() / strFolder);

    const CopyOutcome outcome = CopyTree(Options("C:\\" + strFolder), m_observer);

    EXPECT_FALSE(outcome.bStopped);
    EXPECT_EQ(Tree(strFolder), (std::set<std::string>{"b.txt"}));
    EXPECT_TRUE(outcome.bFailed);
}

// A target path of 259 characters is copied, one of 260 is refused and counts as failed, for a
// file and for a folder alike.
TEST_F(CopyTreeTest, TargetPathsOf259CharactersAreCopiedAndOf260Refused) {
    // C:\, 240 characters and a backslash: a name of 15 makes 259 characters, one of 16 makes 260.
    const std::string strFolder(240, 'd');
    const struct {
        std::string name;
        bool bFolder;
        bool bCopied;
    } kCases[] = {
        {std::string(15, 'f'), false, true},
        {std::string(16, 'f'), false, false},
        {std::string(15, 'g'), true, true},
        {std::string(16, 'g'), true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + (c.bFolder ? " folder" : " file"));
        fs::current_path(Home());
        fs::remove_all(Home() / "src");
        fs::remove_all(Home() / strFolder);
        if (c.bFolder) {
            fs::create_directories(Home() / "src" / c.name);
        } else {
            Write("src/" + c.name, "bytes");
        }
        EnterFolder("src");
        fs::create_directories(Home() / strFolder);

        const CopyOutcome outcome = CopyTree(Options("C:\\" + strFolder), m_observer);

        EXPECT_FALSE(outcome.bStopped);
        const std::string entry = c.bFolder ? c.name + "/" : c.name;
        EXPECT_EQ(Tree(strFolder),
                  c.bCopied ? std::set<std::string>{entry} : std::set<std::string>{});
        EXPECT_EQ(outcome.bFailed, !c.bCopied);
    }
}

}  // namespace

namespace {

// The measure that the progress bar moves by: the sizes of what CopyTree copies (a dot file
// counts, a dot folder and the destination inside the source do not), and a published cancel
// stops it early.
TEST_F(CopyTreeTest, MeasureTreeCountsWhatTheCopyCopiesAndStopsOnCancel) {
    Write("src/a.txt", std::string(100, 'a'));
    Write("src/Sub/b.txt", std::string(20, 'b'));
    Write("src/Sub/Deeper/c.txt", std::string(3, 'c'));
    Write("src/.cfg/c.txt", std::string(5000, 'x'));
    Write("src/.d", std::string(4, 'd'));
    Write("src/z.txt", std::string(7000, 'z'));
    Write("src/Sub/Out/copied-before.txt", std::string(900, 'o'));  // the destination itself
    EnterFolder("src");
    EXPECT_EQ(MeasureTree(Options("C:\\src\\Sub\\Out")), 100 + 20 + 3 + 4 + 7000);
    EXPECT_EQ(MeasureTree(Options("C:\\dest")), 100 + 20 + 3 + 4 + 7000 + 900);
    EXPECT_EQ(fs::current_path(), Home() / "src");
    m_bCancelled = win::TRUE;
    const std::int64_t nCancelled = MeasureTree(Options("C:\\dest"));
    m_bCancelled = win::FALSE;
    EXPECT_EQ(nCancelled, 0);  // a cancel published before the measure stops it at once
}

// A subfolder whose target path would be 260 characters or more is never entered by the copy,
// so the measure leaves it out too; else the bar would stop short of the end.
TEST_F(CopyTreeTest, MeasureTreeLeavesOutTheSubfoldersWhoseTargetIsTooLong) {
    // C:\, 240 characters and a backslash: a name of 15 makes 259 characters, one of 16 makes 260.
    const std::string strFolder(240, 'd');
    Write("src/b.txt", std::string(1, 'b'));
    Write("src/" + std::string(15, 'f') + "/x.txt", std::string(10, 'x'));  // entered, x refused
    Write("src/" + std::string(16, 'g') + "/y.txt", std::string(100, 'y'));
    EnterFolder("src");
    fs::create_directories(Home() / strFolder);

    EXPECT_EQ(MeasureTree(Options("C:\\" + strFolder)), 1 + 10);

    // What the copy went through: the folder of 15 made and its too long file counted as failed.
    const CopyOutcome outcome = CopyTree(Options("C:\\" + strFolder), m_observer);
    EXPECT_FALSE(outcome.bStopped);
    EXPECT_EQ(Tree(strFolder), (std::set<std::string>{"b.txt", std::string(15, 'f') + "/"}));
    EXPECT_TRUE(outcome.bFailed);
}

}  // namespace

namespace {

// The copy with the bar walks the measure's listing in place of its own search: the same
// entries in the same order, the same ones left out, and nothing searched twice.
TEST_F(CopyTreeTest, CopyWithTheMeasuresListingCopiesWhatTheSearchWould) {
    for (const char* name : {"src/b.txt", "src/A/z.txt", "src/A/y.txt", "src/C.txt"}) {
        Write(name, "new");
        Write(fs::path("dest") / fs::path(name).lexically_relative("src"), "old");
    }
    Write("src/.cfg/c.txt", "gamma");
    Write("src/.d", "delta");
    Write("src/A/Deeper/d.txt", "delta");
    Write("src/dest/inside.txt", "the destination inside the source");
    EnterFolder("src");

    const CopyOutcome outcome = CopyWithProgress(Options("C:\\src\\dest"), m_observer);

    EXPECT_EQ(QuestionNames(), (std::vector<std::string>{}));
    EXPECT_EQ(Tree("src/dest"),
              (std::set<std::string>{".d", "A/", "A/Deeper/", "A/Deeper/d.txt", "A/y.txt",
                                     "A/z.txt", "C.txt", "b.txt", "inside.txt"}));
    EXPECT_EQ(Read("src/dest/A/Deeper/d.txt"), "delta");
    EXPECT_FALSE(outcome.bFailed);
    EXPECT_EQ(fs::current_path(), Home() / "src");

    const CopyOutcome over = CopyWithProgress(Options("C:\\dest"), m_observer);
    EXPECT_EQ(QuestionNames(), (std::vector<std::string>{"y.txt", "z.txt", "b.txt", "C.txt"}));
    EXPECT_EQ(m_observer.questions[0].strCurrentDir, (Home() / "src/A").string());
    EXPECT_EQ(Read("dest/A/Deeper/d.txt"), "delta");
    EXPECT_FALSE(fs::exists(Home() / "dest/.cfg"));
    EXPECT_FALSE(over.bFailed);
}

}  // namespace
