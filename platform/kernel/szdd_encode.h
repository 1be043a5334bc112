#pragma once
// The SZDD encoder: a pure function from bytes to their SZDD form (mode A), the counterpart of
// the decoder in szdd.h. LZSS over a 4096-byte window that starts filled with blanks, with the
// parse chosen for the fewest bits (a literal costs 9, a match 17) among the longest matches a
// binary tree of the window finds at every position. Inputs past 1 MiB are parsed in
// segments on several threads; each segment chooses an item for every one of its positions,
// looking past its end, and is entered where the last item of the one before ends: a match
// across a border is kept. The output does not depend on the threads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace win::szdd {

// The largest input the header's 32-bit length can describe.
inline constexpr std::uint64_t kMaxEncodable = 0xFFFFFFFFu;

// Appends the SZDD form of data to out: the header (with missingChar, the character that a
// renaming expander puts back at the end of the name) and the body. False, and nothing
// appended, when data is longer than kMaxEncodable.
bool Encode(std::span<const std::uint8_t> data, std::uint8_t missingChar,
            std::vector<std::uint8_t>& out);

// The most bytes Encode appends for an input of this size.
std::size_t MaxEncodedSize(std::size_t size);

}  // namespace win::szdd
