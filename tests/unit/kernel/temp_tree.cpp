/*
 * Builds and removes the folder that each kernel test works in, and names, writes, reads and lists
 * files there by host path. SetUp puts a home folder inside, points HOME at it and makes C:
 * current, so Windows paths on C: land there. TearDown leaves the folder before deleting it.
 */
#include "tests/unit/kernel/temp_tree.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/kernel/files.h"
#include "tests/support/file_bytes.h"

namespace kernel_test {

namespace fs = std::filesystem;

void TempTree::SetUp() {
    m_scratch.emplace("kernel-test");
    m_root = m_scratch->Path();
    fs::create_directories(m_root / "home");
    // Has to come before the change to C:, which is mapped through HOME at each call.
    setenv("HOME", Home().c_str(), 1);
    // Z: keeps the folder that is left; from its root, the tests know where it is.
    ASSERT_TRUE(win::SetCurrentDirectory("Z:\\"));
    ASSERT_TRUE(win::SetCurrentDirectory("C:\\"));
}

void TempTree::TearDown() {
    ASSERT_EQ(chdir("/"), 0);
    m_scratch.reset();
}

std::string TempTree::Root(const std::string& relative) const {
    return relative.empty() ? m_root.string() : (m_root / relative).string();
}

std::string TempTree::Home(const std::string& relative) const {
    return relative.empty() ? (m_root / "home").string() : (m_root / "home" / relative).string();
}

std::string TempTree::WriteFile(const std::string& hostPath, const std::string& content) {
    WriteWholeFile(hostPath, content);
    return hostPath;
}

std::string TempTree::ReadFile(const std::string& hostPath) {
    return ReadWholeFile(hostPath);
}

void TempTree::MakeFolder(const std::string& hostPath) {
    fs::create_directories(hostPath);
}

std::vector<std::string> TempTree::Names(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(hostFolder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kernel_test
