// Reading lines by position never reads past the end of a table.
#include <gtest/gtest.h>

#include <climits>

#include "app/config.h"

namespace {

class FindLineTest : public ::testing::Test {
  protected:
    // Fills two settings, at positions 0 and 1, and one text at position 0, so position 2 is the
    // first one past the end of the settings.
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
    EXPECT_EQ(FindLine(g_settings, 2), nullptr);
    // One more than SIZE_MAX wraps to 0, so a bounds check that adds to the index would be caught
    // here.
    EXPECT_EQ(FindLine(g_settings, SIZE_MAX), nullptr);

    EXPECT_EQ(Setting(0), "Code");
    EXPECT_EQ(Setting(6), "");

    EXPECT_EQ(TextLineOr(0, "placeholder"), "Welcome");
    EXPECT_EQ(TextLineOr(26, "placeholder"), "placeholder");
}

// Position 2 is now inside the table but holds no line, so checking the size alone is not enough.
TEST_F(FindLineTest, ANullElementReadsAsMissing) {
    g_settings.push_back(nullptr);
    EXPECT_EQ(FindLine(g_settings, 2), nullptr);
    EXPECT_EQ(Setting(2), "");
}

// Uses no fixture, so nothing fills the tables; it relies on the other cases having cleared them.
TEST(FindLine, EmptyTableHasNoLines) {
    EXPECT_EQ(FindLine(g_texts, 0), nullptr);
    EXPECT_EQ(Setting(0), "");
    EXPECT_EQ(TextLineOr(0, "x"), "x");
}

struct NumberCase {
    const char* text;
    long value;
};

// Leading white space and one sign are skipped, then digits count up to the first other character:
// "1,000,000" gives 1 and "+-3" gives 0. Values too large for a long stop at its limits.
TEST(ReadLong, ReadsTheWayAtolDoes) {
    const NumberCase cases[] = {
        {"1000000", 1000000},
        {"", 0},
        {"ABC", 0},
        {" \t\n\v\f\r+60000", 60000},
        {"-42", -42},
        {"+-3", 0},
        {"- 3", 0},
        {"12A", 12},
        {"1,000,000", 1},
        {"0x10", 0},
        {"620000000 ", 620000000},
        {"99999999999999999999999999", LONG_MAX},
        {"-99999999999999999999999999", LONG_MIN},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(ReadLong(c.text), c.value) << "text: \"" << c.text << "\"";
    }
}

}  // namespace
