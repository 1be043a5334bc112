// The settings validation on screen: its boxes come before the backdrop, one at a time, in step
// order, as stop boxes with the program's title; the flag of line 6 is set. The findings
// themselves are a table of unit cases (tests/unit/app/validation_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "setup_run.h"
#include "tests/support/validation_messages.h"

namespace {

using MessageTexts = std::vector<std::string>;

class ValidationTest : public SetupRunTest {
  protected:
    void RunWith(const std::vector<std::string>& settings, const MessageTexts& findings,
                 win::BOOL compressed) {
        WriteSettings(settings);
        WriteTexts(MarkedTexts());
        MessageTexts expected = findings;
        if (!expected.empty()) {
            expected.push_back(kM7);
        }
        EXPECT_EQ(RunAnsweringMessages(expected.size()), 1);
        EXPECT_EQ(Texts(m_log), expected);
        for (const auto& record : m_log) {
            EXPECT_EQ(record.caption, ProgramTitle());
            EXPECT_EQ(record.type, win::MB_OK | win::MB_ICONSTOP);
            EXPECT_FALSE(record.hasOwner);
        }
        for (win::HWND mainWnd : m_mainWndDuringMessages) {
            EXPECT_EQ(mainWnd, nullptr) << "a validation message after the backdrop";
        }
        EXPECT_EQ(g_bCompressed, compressed);
        EXPECT_EQ(g_bConfigLoaded, win::TRUE);
        // Validation never changes a line: the destination is line 1 as written.
        EXPECT_EQ(g_strDest, settings[1]);
    }
};

TEST_F(ValidationTest, ValidSettingsShowNoBox) {
    RunWith(kValidSettings, {}, win::TRUE);
}

TEST_F(ValidationTest, UncompressedClearsTheFlag) {
    RunWith(ValidSettingsWith({{6, "uncompressed"}}), {}, win::FALSE);
}

TEST_F(ValidationTest, SeveralFaultsInStepOrder) {
    RunWith({"a*b", "C:Quorind?", "unused", "home", "Quorind", "5k", "maybe"},
            {M1("a*b", "*"), M2("C:Quorind?"), M1("uorind?", "?"), M3("HOME"), M4("5K", "K"),
             M5("5K"), M6("MAYBE")},
            win::FALSE);
}

// A blank line in the middle of a file vanishes, so an empty line 5 is one past the file's end.
TEST_F(ValidationTest, MissingLinesReadAsEmpty) {
    RunWith({"Code", "C:\\Quorind", "unused"}, {M3(""), M5(""), M6("")}, win::FALSE);
}

}  // namespace
