// The bar's position: bytes of the files before the current one and of the current one so far,
// told only when it changes; the end of the bar only once the copy was not stopped.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/copy_progress.h"
#include "engine/copy_tree.h"
#include "engine_fixture.h"
#include "tests/support/mscompress.h"
#include "tests/support/random_bytes.h"

namespace fs = std::filesystem;

namespace {

class CopyProgressTest : public EngineTest {};

TEST_F(CopyProgressTest, PartwayThroughAFileCountsTheFilesBeforeAndTheBytesSoFar) {
    CopyProgress progress(m_observer, 4000);
    progress.EndFile(1000);  // one file done
    progress.Written(500);   // then bytes of the next
    progress.Written(500);   // no move, nothing told
    progress.Written(2000);
    progress.EndFile(2000);
    progress.Written(1000);  // every byte done: the end waits for Finish

    EXPECT_EQ(m_observer.positions, (std::vector<int>{0, 250, 375, 750, 999}));
    progress.Finish();
    EXPECT_EQ(m_observer.positions.back(), kProgressRange);
}

// The worker's copy: source in C:\src, destination C:\dest.
class CopyWithProgressTest : public EngineTest {
  protected:
    CopyOutcome CopySource(bool compressed = false) {
        EnterFolder("src");
        fs::create_directories(Home() / "dest");
        CopyOptions options = Options();
        options.bCompressed = compressed;
        return CopyWithProgress(options, m_observer);
    }

    int Highest() const {
        return *std::max_element(m_observer.positions.begin(), m_observer.positions.end());
    }
};

TEST_F(CopyWithProgressTest, AFinishedCopyEndsAtTheEndOfTheBar) {
    Write("src/a.txt", std::string(1000, 'a'));
    Write("src/Sub/b.txt", std::string(3000, 'b'));

    EXPECT_FALSE(CopySource().bStopped);

    ASSERT_FALSE(m_observer.positions.empty());
    EXPECT_EQ(m_observer.positions.front(), 0);
    EXPECT_EQ(m_observer.positions.back(), kProgressRange);
}

TEST_F(CopyWithProgressTest, ACancelledCopyLeavesTheBarShortOfTheEnd) {
    Write("src/a.txt", std::string(1000, 'a'));
    Write("src/b.txt", std::string(1000, 'b'));
    Write("src/c.txt", std::string(2000, 'c'));
    Write("dest/b.txt", "old");
    // The cancel comes while b.txt is asked about: b is finished, c never begun.
    m_observer.answer = [this](const OverwriteQuestion&) {
        win::SetEvent(m_evCancel);
        return Answer(DialogResult::Ok);
    };

    EXPECT_TRUE(CopySource().bStopped);

    EXPECT_EQ(m_observer.positions.back(), 500);
    EXPECT_LT(Highest(), kProgressRange);
    EXPECT_FALSE(fs::exists(Home() / "dest/c.txt"));
}

// Even with every byte copied, a cancel seen after the last entry keeps the end of the bar from
// being shown: only a copy that was not stopped shows it.
TEST_F(CopyWithProgressTest, ACancelAfterTheLastFileStillLeavesTheEndUnshown) {
    Write("src/a.txt", std::string(1000, 'a'));
    Write("dest/a.txt", "old");
    m_observer.answer = [this](const OverwriteQuestion&) {
        win::SetEvent(m_evCancel);
        return Answer(DialogResult::Ok);
    };

    EXPECT_TRUE(CopySource().bStopped);

    EXPECT_EQ(m_observer.positions.back(), kProgressRange - 1);
}

// A cancel confirmed while a large file is copied: the interface sets the event, then the flag,
// as the bar passes a third of the way. The copy stops within that file, in either mode.
class CancelWithinAFileTest : public CopyWithProgressTest,
                              public ::testing::WithParamInterface<bool> {};

TEST_P(CancelWithinAFileTest, StopsThereAndLeavesTheOlderTargetAsItWas) {
    const bool compressed = GetParam();
    Write("src/a.txt", std::string(1000, 'a'));
    Write("src/big.bin", RandomBytes(std::size_t{6} << 20, 5));
    if (compressed) {
        MscompressInPlace(Home() / "src/big.bin");
    }
    Write("src/c.txt", std::string(1000, 'c'));
    Write("dest/big.bin", "older");
    int stoppedAt = -1;
    m_observer.onPosition = [&](int position) {
        if (position >= kProgressRange / 3 && stoppedAt < 0) {
            stoppedAt = position;
            win::SetEvent(m_evCancel);
            m_bCancelled = win::TRUE;
        }
    };

    const CopyOutcome outcome = CopySource(compressed);

    EXPECT_TRUE(outcome.bStopped);
    EXPECT_FALSE(outcome.bFailed) << "a file given up on a cancel is no failed copy";
    ASSERT_GE(stoppedAt, 0);
    EXPECT_LT(Highest(), kProgressRange / 2) << "nothing read after the cancel counts";
    EXPECT_TRUE(Read("dest/big.bin") == "older") << "the older target was replaced";
    // No temporary file beside it, and nothing after it.
    EXPECT_EQ(Tree("dest"), (std::set<std::string>{"a.txt", "big.bin"}));
    ASSERT_EQ(m_observer.entries.size(), 2u) << "nothing is told after the file given up";
    EXPECT_EQ(m_observer.entries[0].outcome, EntryOutcome::Copied);
    EXPECT_EQ(m_observer.entries[1].path, "big.bin");
    EXPECT_EQ(m_observer.entries[1].outcome, EntryOutcome::GivenUp);
    EXPECT_NE(win::WaitForSingleObject(m_evCancel, 0), win::WAIT_OBJECT_0)
        << "the poll after the entry consumed the event";
}

INSTANTIATE_TEST_SUITE_P(Modes, CancelWithinAFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compressed" : "Plain"; });

}  // namespace
