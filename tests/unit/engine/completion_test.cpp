// The completion on a temporary drive C:: the shortcut step and the three outcomes.
#include <filesystem>
#include <memory>

#include "core/config.h"
#include "core/state.h"
#include "engine/completion.h"
#include "engine_fixture.h"
#include "platform/kernel/shelllink.h"

namespace fs = std::filesystem;

namespace {

class CompletionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(Home() / "Desktop");
        fs::create_directories(Home() / "Book");
        // What the completion reads of the shared state.
        g_strDest = "C:\\Book";
        g_bCancelled = win::FALSE;
        g_bCopyFailed = win::FALSE;
        ASSERT_TRUE(win::SUCCEEDED(win::CoInitialize(nullptr)));
    }
    void TearDown() override {
        g_settings.clear();
        EngineTest::TearDown();
    }

    // The two final dialogs, counted.
    FinalDialogs Dialogs() {
        return {[this] { ++m_nCancelledShown; }, [this] { ++m_nFinishedShown; }};
    }

    static void UseSettings(const std::string& strFolder, const std::string& strName) {
        g_settings.clear();
        for (const std::string& line : {std::string("Code"), std::string("C:\\Book"),
                                        std::string("unused"), strFolder, strName}) {
            g_settings.push_back(std::make_unique<CTextLine>(line));
        }
    }

    int m_nCancelledShown = 0;
    int m_nFinishedShown = 0;
};

TEST_F(CompletionTest, DesktopGetsALinkToTheDestinationThenTheFinishedDialog) {
    UseSettings("Desktop", "Book Files");

    CompleteInstallation(Dialogs());

    const fs::path link = Home() / "Desktop/Book Files.Lnk";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::canonical(link), Home() / "Book");
    EXPECT_EQ(m_nFinishedShown, 1);
    EXPECT_EQ(m_nCancelledShown, 0);
}

TEST_F(CompletionTest, ShortcutSettingsThatMakeNoShortcut) {
    // "NULL" exactly: none; another spelling: an attempt in a folder of that name, which is
    // missing, so none either, silently; empty: no folder to put it in.
    for (const std::string strFolder : {"NULL", "null", "Null", ""}) {
        SCOPED_TRACE(strFolder);
        const std::set<std::string> before = Tree("");
        UseSettings(strFolder, "Book Files");
        ASSERT_TRUE(win::SUCCEEDED(win::CoInitialize(nullptr)));
        m_nFinishedShown = 0;

        CompleteInstallation(Dialogs());

        EXPECT_EQ(Tree(""), before);
        EXPECT_EQ(m_nFinishedShown, 1);
    }
}

TEST_F(CompletionTest, CancelledShowsOnlyTheCancelledDialogAndMakesNoShortcut) {
    UseSettings("Desktop", "Book Files");
    g_bCancelled = win::TRUE;
    g_bCopyFailed = win::TRUE;  // no failure message either

    CompleteInstallation(Dialogs());

    EXPECT_FALSE(fs::exists(fs::symlink_status(Home() / "Desktop/Book Files.Lnk")));
    EXPECT_EQ(m_nCancelledShown, 1);
    EXPECT_EQ(m_nFinishedShown, 0);
}

// Settings 3 and 4 are one name each: a value that a path would take apart makes no shortcut,
// silently, and nothing is written outside the folder that setting 3 names.
TEST_F(CompletionTest, ShortcutSettingsThatAreNotOneNameMakeNoShortcut) {
    fs::create_directories(Home() / ".config/autostart");
    fs::create_directories(Home() / "Desktop/Inner");
    const struct {
        const char* folder;
        const char* name;
    } kCases[] = {
        {"Desktop", "..\\.config\\autostart\\evil"},
        {"Desktop", "../.config/autostart/evil"},
        {"Desktop", "Inner\\evil"},
        {"Desktop", ".."},
        {"..\\..\\.config\\autostart", "evil"},
        {"Desktop\\..\\.config\\autostart", "evil"},
        {".config/autostart", "evil"},
        {"..", "evil"},
        {".", "evil"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.folder) + " | " + c.name);
        const std::set<std::string> before = Tree("");
        UseSettings(c.folder, c.name);
        ASSERT_TRUE(win::SUCCEEDED(win::CoInitialize(nullptr)));
        m_nFinishedShown = 0;

        CompleteInstallation(Dialogs());

        EXPECT_EQ(Tree(""), before);
        EXPECT_EQ(m_nFinishedShown, 1);
    }
}

// "NULL" means no shortcut even where a folder of that name exists.
TEST_F(CompletionTest, NullMakesNoShortcutBesideAFolderNamedNull) {
    fs::create_directories(Home() / "NULL");
    UseSettings("NULL", "Book Files");

    CompleteInstallation(Dialogs());

    EXPECT_TRUE(fs::is_empty(Home() / "NULL"));
    EXPECT_EQ(m_nFinishedShown, 1);
}

}  // namespace
