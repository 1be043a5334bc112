/*
 * Checks that saving a shell link through its COM interfaces leaves a symbolic link on the host
 * that points to the host path of the target. The fixture makes a home folder with "desktop" and
 * "Book" and initialises COM, Save runs the creation, and LinkTarget reads the result back. A
 * table tests how the desktop folder is read from user-dirs.dirs text alone; the fixture's desktop
 * tests then supply that text, or an environment variable, and look where the link lands. The
 * closing tests cover interface identity, reference counts and the counting of CoInitialize.
 */
#include "platform/kernel/shelllink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/user_dirs.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

class ShellLink : public TempTree {
  protected:
    void SetUp() override {
        TempTree::SetUp();
        // Values from the session that runs the tests would lead Desktop out of the temporary
        // home.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DESKTOP_DIR");
        // Lower case here while the tests write C:\Desktop, so a link found in it also shows that
        // case is ignored.
        MakeFolder(Home("desktop"));
        MakeFolder(Home("Book"));
        // Without this, CoCreateInstance answers CO_E_NOTINITIALIZED. S_OK and not S_FALSE also
        // shows that no earlier test left the thread initialised.
        ASSERT_EQ(win::CoInitialize(nullptr), win::S_OK);
    }
    // Balances SetUp's CoInitialize, so the thread's count is back at zero;
    // InitialisationIsCountedPerThread needs to start from there.
    void TearDown() override {
        win::CoUninitialize();
        TempTree::TearDown();
    }

    // The steps of a shortcut's creation, each step's result checked.
    win::HRESULT Save(const char* target, const char* linkPath) {
        win::IShellLink* link = nullptr;
        win::HRESULT hr =
            win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                  win::IID_IShellLink, reinterpret_cast<void**>(&link));
        EXPECT_EQ(hr, win::S_OK);
        // EXPECT records a failure but goes on, so this return keeps a null link from being used
        // below.
        if (win::FAILED(hr)) {
            return hr;
        }
        win::IPersistFile* file = nullptr;
        EXPECT_EQ(link->QueryInterface(win::IID_IPersistFile, reinterpret_cast<void**>(&file)),
                  win::S_OK);
        EXPECT_EQ(link->SetPath(target), win::S_OK);
        EXPECT_EQ(link->SetDescription(""), win::S_OK);
        // Save takes UTF-16. The length -1 makes the conversion include the ending null, and a
        // result of 0 means it failed.
        win::WCHAR wide[win::MAX_PATH];
        EXPECT_GT(win::MultiByteToWideChar(win::CP_ACP, 0, linkPath, -1, wide, win::MAX_PATH), 0);
        // Returned to the caller and not checked here, since some tests expect a failure; both
        // references are released either way.
        hr = file->Save(wide, win::TRUE);
        // Creation gave one reference and QueryInterface a second, so the two releases leave 1 and
        // then 0.
        EXPECT_EQ(file->Release(), 1u);
        EXPECT_EQ(link->Release(), 0u);
        return hr;
    }

    // readlink writes no ending null, so the string is built from the returned length. On failure
    // the marker text differs from every expected path, so a plain file or a missing name shows up
    // as a mismatch.
    static std::string LinkTarget(const std::string& host) {
        char buffer[PATH_MAX];
        const ssize_t n = readlink(host.c_str(), buffer, sizeof buffer);
        return n < 0 ? std::string("<not a link>") : std::string(buffer, static_cast<size_t>(n));
    }
};

TEST_F(ShellLink, SaveMakesALinkToTheTargetFolder) {
    ASSERT_EQ(Save("C:\\Book", "C:\\Desktop\\Book Files.Lnk"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("desktop/Book Files.Lnk")), Home("Book"));
    // The extension keeps its spelling, and nothing else, such as a temporary file, stays in the
    // folder.
    EXPECT_EQ(Names(Home("desktop")), std::vector<std::string>{"Book Files.Lnk"});
}

TEST_F(ShellLink, SaveReplacesAFileOrLinkOfThatName) {
    WriteFile(Home("desktop/Book Files.Lnk"), "an old shortcut");
    ASSERT_EQ(Save("C:\\Book", "C:\\Desktop\\Book Files.Lnk"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("desktop/Book Files.Lnk")), Home("Book"));
    MakeFolder(Home("Other"));
    // The capitals find the existing entry, which is replaced under its own spelling: one name
    // remains and its target moves from Book to Other.
    ASSERT_EQ(Save("C:\\Other", "C:\\Desktop\\BOOK FILES.LNK"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("desktop/Book Files.Lnk")), Home("Other"));
    EXPECT_EQ(Names(Home("desktop")), std::vector<std::string>{"Book Files.Lnk"});
}

TEST_F(ShellLink, SaveFailsWhenTheFolderIsMissing) {
    EXPECT_EQ(Save("C:\\Book", "C:\\Favorites\\Book Files.Lnk"),
              win::HRESULT_FROM_WIN32(win::ERROR_PATH_NOT_FOUND));
    // The failed save must not have made the folder. Only the desktop folder is made on demand, as
    // TheDesktopFolderIsMadeWhenMissing shows.
    EXPECT_EQ(win::GetFileAttributes("C:\\Favorites"), win::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Save("C:\\Book", "C:\\null\\Book Files.Lnk"),
              win::HRESULT_FROM_WIN32(win::ERROR_PATH_NOT_FOUND));
}

// The desktop folder of a user-dirs.dirs text, as the shell reads the assignment.
struct DesktopCase {
    const char* text;
    const char* expected;  // "" for none
};
// The last assignment wins ("$HOME/a", then "$HOME/b" gives b). Single quotes keep $HOME as text,
// an unknown variable becomes empty, so "$UNKNOWN/x" gives "/x", and a value without a leading
// slash goes below the home folder. Comment lines and longer names such as XDG_DESKTOP_DIRS do not
// count, and an export with nothing after it does not disturb the lines that follow.
const DesktopCase kDesktopCases[] = {
    {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/reader/Schreibtisch"},
    {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n",
     "/home/reader/Bureau"},
    {"XDG_DESKTOP_DIR=\"${HOME}/Desk top\"  # spaced\n", "/home/reader/Desk top"},
    {"XDG_DESKTOP_DIR='$HOME/literal'\n", "/home/reader/$HOME/literal"},
    {"XDG_DESKTOP_DIR=$HOME/un\\ quoted\n", "/home/reader/un quoted"},
    {"XDG_DESKTOP_DIR=\"/srv/desk \\\"top\\\"\"\r\n", "/srv/desk \"top\""},
    {"  export XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"", "/home/reader/b"},
    {"XDG_DESKTOP_DIR=\"Relative\"\n", "/home/reader/Relative"},
    {"XDG_DESKTOP_DIR=\"$UNKNOWN/x\"\n", "/x"},
    {"#XDG_DESKTOP_DIR=\"$HOME/no\"\nXDG_DESKTOP_DIRS=\"$HOME/no\"\n", ""},
    {"export \nexport\t\nXDG_DESKTOP_DIR=\"$HOME/c\"\n", "/home/reader/c"},
    {"export\tXDG_DESKTOP_DIR=\"$HOME/d\"\nexport ", "/home/reader/d"},
    {"", ""},
};

TEST(UserDirs, DesktopDirIsReadAsTheShellReadsIt) {
    for (const DesktopCase& c : kDesktopCases) {
        EXPECT_EQ(win::detail::DesktopDirIn(c.text, "/home/reader"), c.expected) << c.text;
    }
}

// The shortcut for Desktop goes into the configured desktop folder, made when missing;
// Favorites keeps its place in the Windows directory.
TEST_F(ShellLink, DesktopIsTheReadersDesktopFolder) {
    WriteFile(Home(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    ASSERT_EQ(Save("C:\\Book", "C:\\Desktop\\Book Files.Lnk"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("Schreibtisch/Book Files.Lnk")), Home("Book"));
    // This folder would match C:\Desktop by name; that it stays empty shows that the configured
    // folder goes first.
    EXPECT_TRUE(Names(Home("desktop")).empty());
    // Made beforehand, because a save into a missing Favorites fails.
    MakeFolder(Home("Favorites"));
    ASSERT_EQ(Save("C:\\Book", "C:\\Favorites\\Book Files.Lnk"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("Favorites/Book Files.Lnk")), Home("Book"));
}

TEST_F(ShellLink, TheDesktopFolderIsMadeWhenMissing) {
    MakeFolder(Root("config"));
    // Neither Ekran nor Masa exists, so the save has to make both levels.
    WriteFile(Root("config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Ekran/Masa\"\n");
    setenv("XDG_CONFIG_HOME", Root("config").c_str(), 1);
    ASSERT_EQ(Save("C:\\Book", "C:\\DESKTOP\\Book Files.Lnk"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("Ekran/Masa/Book Files.Lnk")), Home("Book"));
    // The lookup returns to .config in the home folder, which this test never fills, so the next
    // value can come from the environment.
    unsetenv("XDG_CONFIG_HOME");
    // Without the file: the environment's value, else Desktop in the home folder.
    setenv("XDG_DESKTOP_DIR", Home("FromEnv").c_str(), 1);
    ASSERT_EQ(Save("C:\\Book", "C:\\Desktop\\Book Files.Lnk"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("FromEnv/Book Files.Lnk")), Home("Book"));
    unsetenv("XDG_DESKTOP_DIR");
    // The fixture's "desktop" would be found for Desktop whatever the case, so it has to go before
    // the default name can appear.
    std::filesystem::remove_all(Home("desktop"));
    ASSERT_EQ(Save("C:\\Book", "C:\\Desktop\\Book Files.Lnk"), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("Desktop/Book Files.Lnk")), Home("Book"));
}

TEST_F(ShellLink, ARelativeTargetIsTakenAtSetPath) {
    win::IShellLink* link = nullptr;
    ASSERT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                    win::IID_IShellLink, reinterpret_cast<void**>(&link)),
              win::S_OK);
    ASSERT_TRUE(win::SetCurrentDirectory("C:\\Book"));
    // "." means C:\Book only now. The current folder changes before Save, so the link reaches Book
    // only if SetPath makes the path full at once.
    EXPECT_EQ(link->SetPath("."), win::S_OK);
    ASSERT_TRUE(win::SetCurrentDirectory("C:\\"));
    win::IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(win::IID_IPersistFile, reinterpret_cast<void**>(&file)),
              win::S_OK);
    EXPECT_EQ(file->Save(u"C:\\desktop\\here.lnk", win::TRUE), win::S_OK);
    EXPECT_EQ(LinkTarget(Home("desktop/here.lnk")), Home("Book"));
    file->Release();
    link->Release();
}

TEST_F(ShellLink, ComAnswersOnlyWhatItKnows) {
    void* object = nullptr;
    // Matches no known class or interface, so it serves below first as an unknown class and then
    // as an unknown interface.
    const win::CLSID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(win::CoCreateInstance(other, nullptr, win::CLSCTX_INPROC_SERVER, win::IID_IShellLink,
                                    &object),
              win::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER, other,
                                    &object),
              win::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    win::IPersistFile* file = nullptr;
    ASSERT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                    win::IID_IPersistFile, reinterpret_cast<void**>(&file)),
              win::S_OK);
    win::IShellLink* link = nullptr;
    ASSERT_EQ(file->QueryInterface(win::IID_IShellLink, reinterpret_cast<void**>(&link)),
              win::S_OK);
    win::IUnknown* fromFile = nullptr;
    win::IUnknown* fromLink = nullptr;
    file->QueryInterface(win::IID_IUnknown, reinterpret_cast<void**>(&fromFile));
    link->QueryInterface(win::IID_IUnknown, reinterpret_cast<void**>(&fromLink));
    EXPECT_EQ(fromFile, fromLink);  // one object behind both interfaces
    // Four references are held here: one from creation and one from each of three queries. All
    // count on the same object, so the releases give 3, 2, 1 and 0 through whichever interface
    // they go.
    EXPECT_EQ(fromFile->Release(), 3u);
    EXPECT_EQ(fromLink->Release(), 2u);
    EXPECT_EQ(file->Release(), 1u);
    EXPECT_EQ(link->Release(), 0u);
}

// Runs without the fixture, whose SetUp would already have initialised COM. The second
// CoInitialize answers S_FALSE but still counts, so after one CoUninitialize objects can be
// created, and after the second they cannot.
TEST(Com, InitialisationIsCountedPerThread) {
    void* object = nullptr;
    EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                    win::IID_IShellLink, &object),
              win::CO_E_NOTINITIALIZED);
    EXPECT_EQ(win::CoInitialize(nullptr), win::S_OK);
    EXPECT_EQ(win::CoInitialize(nullptr), win::S_FALSE);
    win::CoUninitialize();
    ASSERT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                    win::IID_IShellLink, &object),
              win::S_OK);
    static_cast<win::IShellLink*>(object)->Release();
    win::CoUninitialize();
    EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                    win::IID_IShellLink, &object),
              win::CO_E_NOTINITIALIZED);
}

}  // namespace
