#pragma once
// The settings validation of start-up: warns about SETUP.INI lines that look wrong and sets
// g_bCompressed from line 6. The lines themselves are never changed.
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"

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

// The findings of a table of settings, computed without showing anything.
SettingsValidation FindSettingsProblems(const CTextTable& settings);

// Shows each finding in a stop box, in order, and sets g_bCompressed from line 6.
void ValidateSettings();
