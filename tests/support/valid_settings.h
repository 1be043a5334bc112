#pragma once
// Seven SETUP.INI lines that pass the validation; a case changes the lines it is about.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

inline const std::vector<std::string> kValidSettings = {
    "Code", "C:\\Quorind", "unused", "DESKTOP", "Quorind", "1000000", "COMPRESSED"};

// The valid settings with the given lines replaced.
inline std::vector<std::string> ValidSettingsWith(
    const std::vector<std::pair<std::size_t, std::string>>& changes) {
    std::vector<std::string> lines = kValidSettings;
    for (const auto& [line, text] : changes) {
        lines.at(line) = text;
    }
    return lines;
}
