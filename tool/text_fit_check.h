#pragma once
// SETUP.TXT's texts measured in the controls that show them, with the dialog font, as the
// dialogs lay them out: a text that would be cut is a finding at its line. Lines 18 and 20 are
// measured with the widest values Setup fills in (the tree's longest file name, the widest
// date). Needs no display: the measure runs on Qt's offscreen platform.
#include <string>
#include <vector>

#include "tool/delivery_files.h"
#include "tool/findings.h"

struct TextFitInput {
    const DeliveryFile* texts = nullptr;
    std::string strLongestFileName;  // of the files Setup would copy
};

void CheckTextFit(const TextFitInput& input, std::vector<Finding>& findings);
