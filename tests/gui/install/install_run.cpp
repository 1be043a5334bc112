#include "install_run.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "res/setup_resources.h"

namespace fs = std::filesystem;

void InstallRunTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "setup-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = fs::canonical(pattern);
    m_start = m_root / "delivery";
    m_home = m_root / "home";
    fs::create_directories(m_start / "Code");
    fs::create_directories(m_home);
    setenv("HOME", m_home.c_str(), 1);
    m_previous = fs::current_path();
    fs::current_path(m_start);
}

void InstallRunTest::TearDown() {
    fs::current_path(m_previous);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

namespace {

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

void InstallRunTest::WriteSource(const std::string& relative, const std::string& bytes) const {
    WriteBytes(m_start / "Code" / relative, bytes);
}

void InstallRunTest::WriteCompressedSource(const std::string& relative,
                                           const std::string& bytes) const {
    WriteSource(relative, bytes);
    const char* tool = getenv("MSCOMPRESS");
    ASSERT_NE(tool, nullptr) << "MSCOMPRESS names the compressor";
    const fs::path plain = m_start / "Code" / relative;
    const std::string command = std::string(tool) + " '" + plain.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::rename(plain.string() + "_", plain);
}

void InstallRunTest::WriteHome(const std::string& relative, const std::string& bytes) const {
    WriteBytes(m_home / relative, bytes);
}

std::string InstallRunTest::ReadHome(const std::string& relative) const {
    std::ifstream in(m_home / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void InstallRunTest::WriteSettings(const std::vector<std::string>& lines) const {
    WriteBytes(m_start / "SETUP.INI", Lines(lines));
}

void InstallRunTest::WriteTexts(const std::vector<std::string>& lines) const {
    WriteBytes(m_start / "SETUP.TXT", Lines(lines));
}

int InstallRunTest::Run(const std::function<void(Robot&)>& scenario) {
    return Robot::Run(SetupResources(), scenario);
}

std::vector<std::string> InstallTexts(std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back("Text " + std::to_string(i));
    }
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
    return {"Code", destination, "unused", shortcutFolder, "Book Files", "60000", compression};
}

void StartInstallation(Robot& robot) {
    robot.Press(robot.WaitForDialog(101), win::IDOK);
    robot.Press(robot.WaitForDialog(105), win::IDOK);
}

std::string Sample(char seed) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += std::string("line ") + seed + std::to_string(i % 13) + " of the book's code\n";
    }
    return text;
}
