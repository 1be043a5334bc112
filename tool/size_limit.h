#pragma once
// Setting 5's largest value against the files a delivery installs: which files take it beyond,
// so that a finding or an error can name them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SizedFile {
    std::string strPath;  // as the finding names it
    std::uint64_t nBytes = 0;
};

// The largest files, largest first, that must go for the rest to fit in limit bytes, as
// "'a' (3221225472 bytes), 'b' (...)"; at most five named, then how many more. Empty when the
// files fit.
std::string FilesBeyondLimit(std::vector<SizedFile> files, std::uint64_t limit);
