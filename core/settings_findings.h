#pragma once
// The settings validation's findings: which SETUP.INI lines look wrong, as messages in the order
// they are shown, and line 6's word. Computed without showing anything.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "platform/kernel/types.h"

// The bounds of setting 5, the total size of the installed files, in bytes.
inline constexpr std::int32_t kSmallestTotalSize = 60000;
inline constexpr std::int32_t kLargestTotalSize = 620000000;

// One warning: the message as the reader sees it and the SETUP.INI line it concerns.
struct SettingsFinding {
    static constexpr int kNoLine = -1;  // the closing summary concerns no single line
    int nLine;
    std::string strMessage;
};

struct SettingsValidation {
    std::vector<SettingsFinding> findings;  // in the order they are shown
    std::optional<win::BOOL> compressed;    // line 6's word, when it is one of the two
};

// The findings of a table of settings. The lines themselves are never changed.
SettingsValidation FindSettingsProblems(const CTextTable& settings);
