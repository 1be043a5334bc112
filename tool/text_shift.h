#pragma once
// A SETUP.TXT with one line too few or too many: Setup takes every text after the gap for the
// one before or after it, and the dialogs show them in the wrong places. Found from what kind
// of text each place of the catalogue takes (a button's, a format's, a message's, a short
// caption's or label's) against what kind each line of the file holds.
#include <optional>

#include "tool/delivery_files.h"
#include "tool/findings.h"

// The one finding, at the first line whose text looks shifted, when shifting the texts from a
// line on fits the places better than a line missing or left over at the end; nullopt when the
// file has 27 texts or nothing looks shifted.
std::optional<Finding> FindShiftedTexts(const DeliveryFile& texts);
