/*
 * Helpers for tests that run a whole installation: they write the delivery, play the reader's
 * usual answers and read back the log. The source files go below Code in the start folder, and the
 * log is looked for in the Setup folder below the state folder. Tests write settings, texts and
 * sources before the run and read the log after it.
 */
#include "install_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/mscompress.h"
#include "tests/support/valid_settings.h"

namespace fs = std::filesystem;

void InstallRunTest::SetUp() {
    ScratchDeliveryTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here.
    if (!HasFatalFailure()) {
        fs::create_directories(m_start / "Code");
    }
}

void InstallRunTest::WriteSource(const std::string& relative, const std::string& bytes) const {
    Write("Code/" + relative, bytes);
}

void InstallRunTest::WriteCompressedSource(const std::string& relative,
                                           const std::string& bytes) const {
    // Written plain first, then compressed under the same name.
    WriteSource(relative, bytes);
    MscompressInPlace(m_start / "Code" / relative);
}

std::vector<std::string> InstallRunTest::LogLines(fs::path* path) const {
    std::vector<fs::path> logs;
    const fs::path folder = m_state / "Setup";
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            logs.push_back(entry.path());
        }
    }
    // EXPECT does not end the function, so any count but one returns an empty list before logs[0]
    // is touched.
    EXPECT_EQ(logs.size(), 1u) << "logs in " << folder;
    if (logs.size() != 1) {
        return {};
    }
    if (path != nullptr) {
        *path = logs[0];
    }
    return LinesOf(ReadWholeFile(logs[0]));
}

std::vector<std::string> InstallRunTest::LogBody() const {
    const std::vector<std::string> lines = LogLines();
    const auto destination = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("destination: ", 0) == 0;
    });
    EXPECT_NE(destination, lines.end());
    // Without a destination line the whole log is returned, after the failure is recorded.
    return destination == lines.end() ? lines
                                      : std::vector<std::string>(destination + 1, lines.end());
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SetupLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : LinesOf(text)) {
        if (line.rfind("Setup: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> InstallTexts(std::size_t count) {
    std::vector<std::string> texts = MarkedTexts(count);
    // Index 18 exists only from 19 texts on; shorter lists stay as they are.
    if (count > 18) {
        texts[18] = "Replace '%s' (100%%)?";
    }
    if (count > 20) {
        texts[20] = "modified on %s";
    }
    return texts;
}

std::vector<std::string> InstallSettings(const std::string& destination,
                                         const std::string& shortcutFolder,
                                         const std::string& compression) {
    return ValidSettingsWith(
        {{1, destination}, {3, shortcutFolder}, {4, "Book Files"}, {5, "60000"}, {6, compression}});
}

void StartInstallation(Robot& robot) {
    robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
    robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDOK);
}

// 200 lines, 5445 bytes for any seed, so two samples differ in content but not in length.
std::string Sample(char seed) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += std::string("line ") + seed + std::to_string(i % 13) + " of the book's code\n";
    }
    return text;
}

// The dialog just answered may still be found, so only a handle other than previous counts. After
// 1000 tries it records a failure and returns previous.
win::HWND NextQuestion(Robot& robot, win::HWND previous) {
    for (int i = 0; i < 1000; ++i) {
        const win::HWND question = robot.WaitForDialog(IDD_OVERWRITE);
        if (question != previous) {
            return question;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no further question";
    return previous;
}
