#pragma once
// `setup-tool check`: everything about a delivery folder that Setup would warn about, skip,
// fail on or show differently from what the publisher wrote, as findings.
#include <string>
#include <vector>

#include "tool/findings.h"

// With measureTexts, the texts are also measured in their controls, which needs the
// application object (tool/text_fit_check.h). given is the delivery as the publisher named it,
// for the fixes the findings give (the host folder where it is empty).
std::vector<Finding> CheckDelivery(const std::string& hostFolder, bool measureTexts = false,
                                   const std::string& given = "");
