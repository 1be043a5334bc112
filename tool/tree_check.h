#pragma once
// The source folder as Setup's copy would meet it: what it installs and what it would skip or
// fail on, under the default destination.
#include <cstdint>
#include <string>
#include <vector>

#include "tool/findings.h"

struct TreeCheckOptions {
    std::string strHostFolder;      // the source folder
    std::string strHostDelivery;    // the folder that holds SETUP.INI; empty: the source folder
    std::string strDestination;     // setting 1, the default destination; may be empty
    bool bCompressed = false;       // as Setup reads setting 6
    std::string strLabel = "Code";  // how findings name the folder
};

struct TreeCheck {
    std::size_t nEntries = 0;           // everything the search lists, skipped folders too
    std::size_t nFiles = 0;             // files Setup would copy
    std::size_t nSzdd = 0;              // of those, files in SZDD form
    std::uint64_t nInstalledBytes = 0;  // what they take once installed (expanded)
    std::string strLongestFileName;     // of those, the longest name
};

TreeCheck CheckTree(const TreeCheckOptions& options, std::vector<Finding>& findings);
