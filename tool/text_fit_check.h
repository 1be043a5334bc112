#pragma once
// The publisher's texts measured in the controls that show them, with the dialog font, as the
// dialogs lay them out (platform/gui/text_fit.h): a text that would be cut is a finding at its
// line. The lines with a "%s" are measured with the widest value Setup puts in (the tree's
// longest file name, the widest date). Needs the application object, on any platform
// (offscreen will do).
#include <string>
#include <vector>

#include "tool/delivery_files.h"
#include "tool/findings.h"

struct TextFitInput {
    const DeliveryFile* settings = nullptr;
    const DeliveryFile* texts = nullptr;
    std::string strLongestFileName;  // of the files Setup would copy
};

void CheckTextFit(const TextFitInput& input, std::vector<Finding>& findings);
