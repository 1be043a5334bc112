// The copy in compressed mode: fixtures are compressed with mscompress when the case runs.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/copy_tree.h"
#include "engine_fixture.h"
#include "tests/support/mscompress.h"

namespace fs = std::filesystem;

namespace {

class CompressedCopyTest : public EngineTest {
  protected:
    // Writes src/name in SZDD form, under its own name as a delivery holds it.
    static void WriteCompressed(const std::string& name, const std::string& bytes) {
        Write("src/" + name, bytes);
        MscompressInPlace(Home() / "src" / name);
    }

    static std::string Sample(char seed) {
        std::string text;
        for (int i = 0; i < 300; ++i) {
            text += std::string("line ") + seed + std::to_string(i % 17) + " of the book's code\n";
        }
        return text;
    }

    CopyOutcome CopySource() {
        CopyOptions options = Options();
        options.bCompressed = true;
        EnterFolder("src");
        fs::create_directories(Home() / "dest");
        return CopyTree(options, m_observer);
    }
};

TEST_F(CompressedCopyTest, ExpandsEveryFileAndCopiesOthersAsTheyAre) {
    WriteCompressed("one.txt", Sample('a'));
    WriteCompressed("Sub/two.c", Sample('b'));
    Write("src/readme.txt", "not compressed");

    const CopyOutcome outcome = CopySource();

    EXPECT_EQ(Read("dest/one.txt"), Sample('a'));
    EXPECT_EQ(Read("dest/Sub/two.c"), Sample('b'));
    EXPECT_EQ(Read("dest/readme.txt"), "not compressed");
    EXPECT_FALSE(outcome.bFailed);
}

TEST_F(CompressedCopyTest, BrokenFileSetsTheFailureAndLaterFilesAreStillCopied) {
    WriteCompressed("a-cut-inside.txt", Sample('a'));
    fs::resize_file(Home() / "src/a-cut-inside.txt", 40);
    WriteCompressed("b.txt", Sample('b'));
    WriteCompressed("Sub/c.txt", Sample('c'));

    const CopyOutcome outcome = CopySource();

    EXPECT_TRUE(outcome.bFailed);
    EXPECT_FALSE(fs::exists(Home() / "dest/a-cut-inside.txt"));
    EXPECT_EQ(Read("dest/b.txt"), Sample('b'));
    EXPECT_EQ(Read("dest/Sub/c.txt"), Sample('c'));
}

// The question shows the size of what will be written: an identical file already there shows
// the same size, not the smaller one of the compressed source; a file that is not in SZDD form
// is copied as it is and shows its own.
TEST_F(CompressedCopyTest, OverwriteQuestionShowsTheExpandedSize) {
    WriteCompressed("same.txt", Sample('a'));
    Write("dest/same.txt", Sample('a'));
    Write("src/plain.txt", "copied as it is");
    Write("dest/plain.txt", "an older plain text");
    ASSERT_LT(fs::file_size(Home() / "src/same.txt"), Sample('a').size());

    CopySource();

    ASSERT_EQ(m_observer.questions.size(), 2u);
    for (const FakeObserver::Question& asked : m_observer.questions) {
        const OverwriteQuestion& q = asked.question;
        const std::int64_t expected =
            q.strFileName == "same.txt" ? std::int64_t(Sample('a').size()) : 15;
        EXPECT_EQ(q.nSize2, expected) << q.strFileName;
        if (q.strFileName == "same.txt") {
            EXPECT_EQ(q.nSize1, q.nSize2);
        }
    }
}

}  // namespace
