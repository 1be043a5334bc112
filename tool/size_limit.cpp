/*
 * Names the largest files that must go for the rest to fit a limit: it sums the sizes, sorts them
 * largest first and subtracts until the total fits.
 */
#include "tool/size_limit.h"

#include <algorithm>

namespace {

constexpr std::size_t kNamed = 5;

}  // namespace

std::string FilesBeyondLimit(std::vector<SizedFile> files, std::uint64_t limit) {
    std::uint64_t total = 0;
    for (const SizedFile& file : files) {
        total += file.nBytes;
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const SizedFile& a, const SizedFile& b) { return a.nBytes > b.nBytes; });
    std::string named;
    std::size_t count = 0;
    for (const SizedFile& file : files) {
        // Sizes 7, 5 and 2 with a limit of 8 go from 14 to 7, so one file is named.
        if (total <= limit) {
            break;
        }
        total -= file.nBytes;
        if (++count <= kNamed) {
            named += (named.empty() ? "'" : ", '") + file.strPath + "' (" +
                     std::to_string(file.nBytes) + (file.nBytes == 1 ? " byte)" : " bytes)");
        }
    }
    if (count > kNamed) {
        named += " and " + std::to_string(count - kNamed) + " more";
    }
    return named;
}
