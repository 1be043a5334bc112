// A source folder whose listing fails part way (failing_listing_fs.py, served through FUSE, as
// a damaged disc): what it listed may be copied, but the run ends with the failure message,
// never the finished dialog, and the copy goes on after it. Without FUSE the case skips.
#include <filesystem>
#include <string>
#include <utility>

#include "fuse_server.h"
#include "install_run.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

TEST_F(InstallRunTest, ListingThatFailsPartWayEndsWithTheFailureMessage) {
    const std::string missing = MissingForFuse();
    if (!missing.empty()) {
        GTEST_SKIP() << "no FUSE mount here: " << missing;
    }
    WriteSettings(InstallSettings("C:\\Book"));
    WriteTexts(InstallTexts());
    WriteSource("a.txt", "a");
    WriteSource("z.txt", "z");
    fs::create_directories(m_start / "Code/Part");
    FuseFolder server;
    ASSERT_EQ(server.Start("failing_listing_fs.py", m_start / "Code/Part", {}, "first.txt"), "");

    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        EXPECT_EQ(robot.WaitForMessageBox(20000).text, "Text 26");
        robot.AnswerMessageBox(win::IDOK);
    });
    server.Stop();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "a");
    EXPECT_EQ(ReadHome("Book/z.txt"), "z");
    // What the listing gave may be there, whole; what it never gave is not.
    const std::pair<const char*, const char*> kListed[] = {{"first.txt", "first\n"},
                                                           {"second.txt", "second\n"}};
    for (const auto& [name, bytes] : kListed) {
        const fs::path installed = m_home / "Book/Part" / name;
        if (fs::exists(installed)) {
            EXPECT_EQ(ReadWholeFile(installed), bytes) << name;
        }
    }
    EXPECT_FALSE(fs::exists(m_home / "Book/Part/third.txt"));
}

}  // namespace
