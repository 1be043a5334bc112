// Reading lines by position never reads past the end of a table.
#include <gtest/gtest.h>

#include "core/config.h"

namespace {

// Fills both global tables before each case and empties them afterwards, so that the case without
// a fixture finds them empty.
class FindLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SplitConfigText("Code\rC:\\Quorind", g_settings);
        SplitConfigText("Welcome", g_texts);
    }
    void TearDown() override {
        g_settings.clear();
        g_texts.clear();
    }
};

TEST_F(FindLineTest, MissingLinesAreNullEmptyOrTheFallback) {
    ASSERT_NE(FindLine(g_settings, 1), nullptr);
    EXPECT_EQ(*FindLine(g_settings, 1), "C:\\Quorind");
    // The table has two lines, so 2 is the first missing position; SIZE_MAX catches a bounds check
    // that wraps when it adds one.
    EXPECT_EQ(FindLine(g_settings, 2), nullptr);
    EXPECT_EQ(FindLine(g_settings, SIZE_MAX), nullptr);

    EXPECT_EQ(Setting(0), "Code");
    EXPECT_EQ(Setting(6), "");

    EXPECT_EQ(TextLineOr(0, "placeholder"), "Welcome");
    EXPECT_EQ(TextLineOr(26, "placeholder"), "placeholder");

    EXPECT_EQ(LineOr(g_settings, 1, "placeholder"), "C:\\Quorind");
    EXPECT_EQ(LineOr(g_settings, 2, "placeholder"), "placeholder");
    // Without a fallback argument a missing line reads as an empty string.
    EXPECT_EQ(LineOr(g_settings, 2), "");
}

TEST_F(FindLineTest, ANullElementReadsAsMissing) {
    g_settings.push_back(nullptr);
    EXPECT_EQ(FindLine(g_settings, 2), nullptr);
    EXPECT_EQ(Setting(2), "");
    // A null element takes the fallback too, although position 2 lies within the table's size.
    EXPECT_EQ(LineOr(g_settings, 2, "x"), "x");
}

TEST(FindLine, EmptyTableHasNoLines) {
    EXPECT_EQ(FindLine(g_texts, 0), nullptr);
    EXPECT_EQ(Setting(0), "");
    EXPECT_EQ(TextLineOr(0, "x"), "x");
}

}  // namespace
