#pragma once
// What Setup writes for each file of a source folder, as the manifest records it: the files its
// copy installs, walked as the copy walks them, each with the size and hash of the bytes Setup
// writes (expanded for an SZDD file in compressed mode, else the file's bytes as they are).
#include <string>
#include <vector>

#include "core/manifest.h"

// A file Setup would install whose bytes cannot be told.
struct UnreadableFile {
    std::string strPath;  // below the source folder
    std::string strWhy;
};

struct InstalledContent {
    std::vector<ManifestEntry> entries;
    std::vector<UnreadableFile> unreadable;
};

// Read inside hostDelivery (the folder that holds SETUP.INI) alone, as Setup reads it.
InstalledContent ReadInstalledContent(const std::string& hostDelivery,
                                      const std::string& hostSourceFolder, bool compressed);

// The source folder of a delivery as Setup finds it: setting 0, or "Code" when either file of
// the configuration is not read; and whether it copies in compressed mode (setting 6).
struct DeliverySource {
    std::string strName;      // as Setup names it
    std::string strHostPath;  // empty when Setup cannot find it
    bool bCompressed = false;
};

DeliverySource FindDeliverySource(const std::string& hostDelivery);
