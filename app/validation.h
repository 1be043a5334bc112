#pragma once
// The settings validation of start-up: warns about SETUP.INI lines that look wrong and sets
// g_bCompressed from line 6. The lines themselves are never changed.
void ValidateSettings();
