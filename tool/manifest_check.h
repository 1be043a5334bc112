#pragma once
// `setup-tool check`'s findings of the delivery's manifest: a damaged manifest, and every file
// whose bytes differ from it, that it does not list, or that it lists and the source folder
// lacks, each ending with the fix; a note of how many files match where all do. Nothing when the
// delivery has no manifest.
#include <string>
#include <vector>

#include "tool/findings.h"

struct ManifestCheckOptions {
    std::string strHostDelivery;
    std::string strHostSource;  // the source folder, found
    std::string strLabel;       // how findings name the source folder
    bool bCompressed = false;   // as Setup reads setting 6
    std::string strGiven;       // the delivery as the publisher named it, for the fix
};

void CheckManifest(const ManifestCheckOptions& options, std::vector<Finding>& findings);
