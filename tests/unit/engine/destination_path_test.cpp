// CreateDestinationPath on drive C: (the temporary home folder), with the current directory
// in C:\cur.
#include <filesystem>

#include "engine/destination_path.h"
#include "engine_fixture.h"

namespace {

struct DestinationCase {
    const char* path;
    int nResult;
    std::set<std::string> created;  // below the home folder, C:\cur itself left out
};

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
    ::testing::Values(DestinationCase{"C:\\A\\B", 1, {"A/", "A/B/"}},
                      DestinationCase{"C:\\A\\", 1, {"A/"}}, DestinationCase{"C:\\", 1, {}},
                      DestinationCase{"C:", 1, {}}, DestinationCase{"\\\\server\\share\\A", 0, {}},
                      DestinationCase{"\\A\\B", 1, {"A/", "A/B/"}},
                      DestinationCase{"A\\B", 1, {"cur/A/", "cur/A/B/"}},
                      DestinationCase{"C:A", 1, {"cur/A/"}},
                      DestinationCase{"C:\\A\\\\B", 1, {"A/", "A/B/"}}, DestinationCase{"", 1, {}},
                      DestinationCase{"C:\\A\\B\\C\\D", 1, {"A/", "A/B/", "A/B/C/", "A/B/C/D/"}},
                      // Too long for a path: refused as a whole, nothing made on the way.
                      DestinationCase{kLong.c_str(), 0, {}}));

}  // namespace
