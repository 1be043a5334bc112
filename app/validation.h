#pragma once
// The settings validation of start-up: warns about SETUP.INI lines that look wrong and sets
// g_bCompressed from line 6. The findings themselves are core's (core/settings_findings.h).
#include "core/settings_findings.h"

// Shows each finding in a stop box, in order, and sets g_bCompressed from line 6.
void ValidateSettings();
