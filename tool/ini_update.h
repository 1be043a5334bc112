#pragma once
// Rewrites settings of SETUP.INI in place: the bytes of the named lines are replaced and every
// other byte of the file, line ends included, is kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SettingValue {
    std::size_t nIndex;  // the setting's line, counted as Setup counts
    std::string strValue;
};

// The text with each setting replaced, or nullopt and the reason when that cannot be done
// without changing another line as Setup reads it. A setting just past the last line is
// appended, with the file's own line end.
std::optional<std::string> ReplaceSettings(std::string_view text,
                                           const std::vector<SettingValue>& values,
                                           std::string& why);
