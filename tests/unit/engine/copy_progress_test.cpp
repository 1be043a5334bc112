// The bar's position: bytes of the files before the current one and of the current one so far,
// told only when it changes; the end of the bar only once the copy was not stopped.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/copy_progress.h"
#include "engine_fixture.h"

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
    CopyOutcome CopySource() {
        EnterFolder("src");
        fs::create_directories(Home() / "dest");
        return CopyWithProgress(Options(), m_observer);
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

}  // namespace
