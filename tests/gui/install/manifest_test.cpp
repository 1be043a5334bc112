// A sealed compressed delivery with one damaged file, installed over an older copy: the
// overwrite question shows the size that will be written, the damaged file is not installed
// (the older one is kept), the run ends with the failure message, and standard error names the
// file.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/manifest.h"
#include "core/overwrite_texts.h"
#include "install_run.h"
#include "platform/kernel/szdd.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

std::string Expanded(const std::string& bytes) {
    std::vector<std::uint8_t> out;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    win::szdd::Expand(std::span(data, bytes.size()), out);
    return std::string(out.begin(), out.end());
}

// Changes one byte of an SZDD file so that it still expands whole, to other bytes.
void FlipExpandedByte(const fs::path& host) {
    const std::string original = ReadWholeFile(host);
    for (std::size_t at = original.size() / 2; at < original.size(); ++at) {
        std::string flipped = original;
        flipped[at] ^= 0x01;
        const std::string written = Expanded(flipped);
        if (written.size() == Expanded(original).size() && written != Expanded(original)) {
            WriteWholeFile(host, flipped);
            return;
        }
    }
    FAIL() << "no byte of " << host << " can be changed that way";
}

TEST_F(InstallRunTest, DamagedFileOfASealedDeliveryIsNotInstalled) {
    WriteSettings(InstallSettings("C:\\Book", "NULL", "COMPRESSED"));
    WriteTexts(InstallTexts());
    WriteCompressedSource("a.txt", Sample('a'));
    WriteCompressedSource("Sub/b.txt", Sample('b'));
    Write("SETUP.SUM",
          FormatManifest({{"a.txt", Sample('a').size(), win::HashOf(Sample('a')), 0},
                          {"Sub/b.txt", Sample('b').size(), win::HashOf(Sample('b')), 0}}));
    FlipExpandedByte(m_start / "Code/a.txt");
    WriteHome("Book/a.txt", "an older a.txt\n");

    testing::internal::CaptureStderr();
    const int status = Run([&](Robot& robot) {
        StartInstallation(robot);
        const win::HWND question = robot.WaitForDialog(IDD_OVERWRITE);
        EXPECT_EQ(robot.Text(question, IDC_OVERWRITE_NEW_SIZE),
                  FormatFileSize(std::int64_t(Sample('a').size())));
        robot.Press(question, win::IDOK);
        EXPECT_EQ(robot.WaitForMessageBox().text, "Text 26");
        robot.AnswerMessageBox(win::IDOK);
    });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadHome("Book/a.txt"), "an older a.txt\n");
    EXPECT_EQ(ReadHome("Book/Sub/b.txt"), Sample('b'));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_home / "Book")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sub", "a.txt"}));  // nothing half written
    EXPECT_NE(told.find("Setup: 'Code/a.txt' was not installed: its bytes differ from SETUP.SUM "
                        "(damaged or cut short)\n"),
              std::string::npos)
        << told;
}

}  // namespace
