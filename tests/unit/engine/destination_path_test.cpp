// CreateDestinationPath on drive C: (the temporary home folder), with the current directory
// in C:\cur.
#include <unistd.h>

#include <filesystem>

#include "engine/destination_path.h"
#include "engine_fixture.h"

namespace {

struct DestinationCase {
    const char* name;
    const char* path;
    int nResult;
    std::set<std::string> created;  // below the home folder, C:\cur itself left out
};

// Cases are named in the test list by their name alone.
void PrintTo(const DestinationCase& c, std::ostream* os) {
    *os << c.name;
}

class DestinationPathTest : public EngineTest,
                            public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(DestinationPathTest, CreatesEveryFolderOfThePath) {
    const DestinationCase& c = GetParam();
    EnterFolder("cur");

    EXPECT_EQ(CreateDestinationPath(c.path), c.nResult);

    std::set<std::string> created = Tree("");
    created.erase("cur/");
    EXPECT_EQ(created, c.created);
}

const std::string kLong = "C:\\" + std::string(257, 'x');  // 260 characters

INSTANTIATE_TEST_SUITE_P(
    Table, DestinationPathTest,
    ::testing::Values(
        DestinationCase{"FolderBelowAFolder", "C:\\A\\B", 1, {"A/", "A/B/"}},
        DestinationCase{"TrailingBackslash", "C:\\A\\", 1, {"A/"}},
        DestinationCase{"DriveRoot", "C:\\", 1, {}}, DestinationCase{"BareDrive", "C:", 1, {}},
        DestinationCase{"NetworkPath", "\\\\server\\share\\A", 0, {}},
        DestinationCase{"RootOfTheCurrentDrive", "\\A\\B", 1, {"A/", "A/B/"}},
        DestinationCase{"RelativeToTheCurrentDirectory", "A\\B", 1, {"cur/A/", "cur/A/B/"}},
        DestinationCase{"RelativeToTheDrivesFolder", "C:A", 1, {"cur/A/"}},
        DestinationCase{"DoubledBackslash", "C:\\A\\\\B", 1, {"A/", "A/B/"}},
        DestinationCase{"Empty", "", 1, {}},
        DestinationCase{"FourLevels", "C:\\A\\B\\C\\D", 1, {"A/", "A/B/", "A/B/C/", "A/B/C/D/"}},
        // Too long for a path: refused as a whole, nothing made on the way.
        DestinationCase{"TooLong", kLong.c_str(), 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Another user's link on the destination's path: nothing is created through it, the
// destination is not opened, and standard error says why; the reader's own link is followed.
TEST_F(EngineTest, AnotherUsersLinkOnTheDestinationsPathIsNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    std::filesystem::create_directories(Home() / "elsewhere");
    std::filesystem::create_symlink(Home() / "elsewhere", Home() / "theirs");
    ASSERT_EQ(lchown((Home() / "theirs").c_str(), 65534, 65534), 0);
    std::filesystem::create_symlink(Home() / "elsewhere", Home() / "mine");

    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateDestinationPath("C:\\theirs\\Book"), 1);
    EXPECT_EQ(OpenDestinationPath("C:\\theirs\\Book"), nullptr);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Tree("elsewhere"), std::set<std::string>{});
    EXPECT_NE(told.find("Setup: the destination 'C:\\theirs\\Book' was not used: '" +
                        (Home() / "theirs").string() + "' is a link of another user"),
              std::string::npos)
        << told;

    EXPECT_NE(OpenDestinationPath("C:\\mine\\Book"), nullptr);
    EXPECT_EQ(Tree("elsewhere"), std::set<std::string>{"Book/"});
}

}  // namespace
