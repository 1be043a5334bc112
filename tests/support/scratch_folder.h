#pragma once
// A fresh folder under the system's temporary folder, "<prefix>-XXXXXX" by its real name (no link
// on the way, so it compares equal with the paths the program reports), removed with everything
// in it when the object goes.
#include <filesystem>
#include <string_view>

class ScratchFolder {
  public:
    // Throws std::runtime_error when no folder can be made.
    explicit ScratchFolder(std::string_view prefix = "setup-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return m_path / relative;
    }

  private:
    std::filesystem::path m_path;
};
