#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder " + pattern);
    }
    m_path = fs::canonical(pattern);
}

ScratchFolder::~ScratchFolder() {
    // Best effort: scratch files left behind are no fault of the case.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}
