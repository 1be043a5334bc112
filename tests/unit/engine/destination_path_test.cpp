// CreateDestinationPath on drive C: (the temporary home folder), with the current directory
// in C:\cur.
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
