#pragma once
// Start-up's reading of the two configuration files, with the message for a file that is missing
// or cannot be read; the tables and their lookups are core's (core/config.h).
#include "platform/kernel/types.h"

enum class ConfigFile { SetupIni, SetupTxt };

// Opens "Setup.ini" or "Setup.txt" in the current directory and fills its table. FALSE after
// the "Can't find" or "Can't open" message.
win::BOOL ReadConfigFile(ConfigFile file);
