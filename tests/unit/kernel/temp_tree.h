#pragma once
// A temporary folder per test with a home folder inside it (drive C:), made current.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/drive_z.h"
#include "tests/support/scratch_folder.h"

namespace kernel_test {

class TempTree : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of a name below the temporary folder / below the home folder.
    std::string Root(const std::string& relative = "") const;
    std::string Home(const std::string& relative = "") const;

    // Writes content to the host path (folders made as needed) and returns the path.
    static std::string WriteFile(const std::string& hostPath, const std::string& content);
    static std::string ReadFile(const std::string& hostPath);
    static void MakeFolder(const std::string& hostPath);
    // Names in a host folder, sorted, without "." and "..".
    static std::vector<std::string> Names(const std::string& hostFolder);

  private:
    std::optional<ScratchFolder> m_scratch;
    std::filesystem::path m_root;
};

}  // namespace kernel_test
