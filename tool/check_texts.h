#pragma once
// SETUP.TXT as the dialogs use it: all 27 lines, the one "%s" of lines 18 and 20, and no two
// buttons of one dialog with the same mnemonic.
#include <string>
#include <vector>

#include "tool/delivery_files.h"
#include "tool/findings.h"

// The mnemonic of a button text, in upper case: the character after the first single '&'
// ("&&" is a plain ampersand); empty when there is none.
std::string Mnemonic(const std::string& text);

// How many "%s" the line's one argument would fill or be shown as ("%%" is a percent sign).
int CountArguments(const std::string& text);

// False when the texts look shifted by a line too few or too many: that is the one finding, and
// what would follow from it (the count, the formats, the mnemonics, the fit) is left unsaid.
bool CheckTexts(const DeliveryFile& texts, std::vector<Finding>& findings);
