#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

class PathTable : public TempTree {
  protected:
    void SetUp() override {
        TempTree::SetUp();
        WriteFile(Home("Docs/README.TXT"), "x");
        MakeFolder(Home("Docs/Sub"));
        MakeFolder(Root("outside/Data"));
        ASSERT_TRUE(win::SetCurrentDirectory("C:\\Docs"));
    }
};

// Each form with its host path ("~" for the home folder, "@" for the temporary folder) and its
// Windows form mapped back from that host path.
struct PathCase {
    const char* windows;
    const char* host;
    const char* back;
};

TEST_F(PathTable, EachFormMapsToItsHostPathAndBack) {
    const PathCase cases[] = {
        {"C:\\Docs\\README.TXT", "~/Docs/README.TXT", "C:\\Docs\\README.TXT"},
        {"c:/docs/readme.txt", "~/Docs/README.TXT", "C:\\Docs\\README.TXT"},
        {"C:\\", "~", "C:\\"},
        {"C:", "~/Docs", "C:\\Docs"},
        {"C:sub", "~/Docs/Sub", "C:\\Docs\\Sub"},
        {"\\DOCS\\SUB", "~/Docs/Sub", "C:\\Docs\\Sub"},
        {"/Docs//Sub/", "~/Docs/Sub", "C:\\Docs\\Sub"},
        {"sub\\..\\Readme.txt", "~/Docs/README.TXT", "C:\\Docs\\README.TXT"},
        {".", "~/Docs", "C:\\Docs"},
        {"..", "~", "C:\\"},
        {"..\\..\\..", "~", "C:\\"},
        {".\\Sub\\.\\New File.txt", "~/Docs/Sub/New File.txt", "C:\\Docs\\Sub\\New File.txt"},
        {"C:\\docs\\Missing\\Deeper", "~/Docs/Missing/Deeper", "C:\\Docs\\Missing\\Deeper"},
        {"Z:\\", "/", "Z:\\"},
        {"z:", "/", "Z:\\"},
        {"@\\OUTSIDE\\data", "@/outside/Data", "@\\outside\\Data"},
        {"@\\outside\\..\\home\\Docs", "~/Docs", "C:\\Docs"},
    };
    auto expand = [&](std::string text, bool windows) {
        const std::string root = windows ? OnDriveZ(Root()) : Root();
        if (const auto at = text.find('@'); at != std::string::npos) {
            text.replace(at, 1, root);
        } else if (!windows && text[0] == '~') {
            text.replace(0, 1, Home());
        }
        return text;
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.windows);
        const std::optional<std::string> host = win::HostPath(expand(c.windows, true));
        ASSERT_TRUE(host.has_value()) << win::GetLastError();
        EXPECT_EQ(*host, expand(c.host, false));
        EXPECT_EQ(win::WindowsPath(*host), expand(c.back, true));
    }
}

TEST_F(PathTable, UnmappedDrivesAndNetworkPathsAreNotFound) {
    for (const char* path : {"D:\\x", "d:x", "A:", "\\\\server\\share\\x", "//server/share", ""}) {
        SCOPED_TRACE(path);
        win::SetLastError(0);
        EXPECT_FALSE(win::HostPath(path).has_value());
        EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    }
    EXPECT_FALSE(win::DriveRoot('D').has_value());
    EXPECT_EQ(win::DriveRoot('z'), std::optional<std::string>("/"));
}

TEST_F(PathTable, PathsLongerThan259CharactersAreRefused) {
    const std::string fits = "C:\\" + std::string(256, 'a');  // 259 characters
    EXPECT_TRUE(win::HostPath(fits).has_value());
    EXPECT_FALSE(win::HostPath(fits + "a").has_value());
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILENAME_EXCED_RANGE);
    // Short as written, too long once it is made full against the current folder "C:\Docs".
    win::SetLastError(0);
    EXPECT_FALSE(win::HostPath(std::string(252, 'b')).has_value());
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILENAME_EXCED_RANGE);
    EXPECT_TRUE(win::HostPath(std::string(251, 'b')).has_value());
}

TEST_F(PathTable, ExactNameWinsOverOtherCases) {
    WriteFile(Home("Docs/Setup.ini"), "mixed");
    WriteFile(Home("Docs/SETUP.INI"), "upper");
    EXPECT_EQ(win::HostPath("Setup.ini"), Home("Docs/Setup.ini"));
    EXPECT_EQ(win::HostPath("SETUP.INI"), Home("Docs/SETUP.INI"));
    // Neither matches exactly: the first in byte order is taken, every time.
    EXPECT_EQ(win::HostPath("setup.ini"), Home("Docs/SETUP.INI"));
}

TEST_F(PathTable, CaseIsIgnoredForLatinLettersBeyondAscii) {
    MakeFolder(Home("Bücher/Ärger"));
    EXPECT_EQ(win::HostPath("C:\\BÜCHER\\ärger\\neu"), Home("Bücher/Ärger/neu"));
}

// A name in Windows-1252 (a setting written in Latin-1) finds the folder that holds its text in
// UTF-8, as it is shown, in any case; the name that is there as written still wins, and a name
// that is UTF-8 is never read as Windows-1252.
TEST_F(PathTable, EightBitNamesFindTheFolderOfTheirShownText) {
    MakeFolder(Home("Données/Été"));
    EXPECT_EQ(win::HostPath("C:\\Donn\xE9"
                            "es\\\xC9t\xE9"),
              Home("Données/Été"));
    EXPECT_EQ(win::HostPath("C:\\DONN\xC9"
                            "ES\\\xE9t\xE9\\neu"),
              Home("Données/Été/neu"));
    EXPECT_EQ(win::HostPath("C:\\\x80uro"), Home("\x80uro"));  // missing: kept as written
    MakeFolder(Home("\x80uro"));
    MakeFolder(Home("€uro"));
    EXPECT_EQ(win::HostPath("C:\\\x80uro"), Home("\x80uro"));
    EXPECT_EQ(win::HostPath("C:\\\xC2\x80uro"), Home("\xC2\x80uro"));  // U+0080: not "€uro"
}

TEST_F(PathTable, NamesAddedAfterALookupAreFound) {
    EXPECT_EQ(win::HostPath("later.txt"), Home("Docs/later.txt"));
    WriteFile(Home("Docs/LATER.TXT"), "now");
    EXPECT_EQ(win::HostPath("later.txt"), Home("Docs/LATER.TXT"));
}

TEST_F(PathTable, DriveCIsTheHomeFolderOfEachCall) {
    MakeFolder(Root("other/Desktop"));
    setenv("HOME", Root("other").c_str(), 1);
    EXPECT_EQ(win::HostPath("C:\\desktop"), Root("other/Desktop"));
    EXPECT_EQ(win::WindowsPath(Root("other/Desktop")), "C:\\Desktop");
    EXPECT_EQ(win::WindowsPath(Home("Docs")), OnDriveZ(Home("Docs")));
    unsetenv("HOME");
    EXPECT_FALSE(win::HostPath("C:\\x").has_value());
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(win::WindowsPath(Home("Docs")), OnDriveZ(Home("Docs")));
}

TEST_F(PathTable, EachDriveKeepsItsCurrentFolder) {
    // Z: was left at its root.
    EXPECT_EQ(win::HostPath("Z:tmp"), "/tmp");
    ASSERT_TRUE(win::SetCurrentDirectory(OnDriveZ(Root("outside")).c_str()));
    EXPECT_EQ(win::HostPath("data"), Root("outside/Data"));
    // C: kept the folder that was current on it; Z: keeps its own after the change back.
    EXPECT_EQ(win::HostPath("C:sub"), Home("Docs/Sub"));
    ASSERT_TRUE(win::SetCurrentDirectory("C:"));
    EXPECT_EQ(win::HostPath("."), Home("Docs"));
    EXPECT_EQ(win::HostPath("Z:data"), Root("outside/Data"));
    EXPECT_EQ(win::HostPath("\\Docs"), Home("Docs"));
}

}  // namespace
