#pragma once
// The text that the SZDD benchmarks compress: generated, the same for every run.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Lines of words drawn from a skewed vocabulary, with indentation and punctuation, as in the
// listings and notes of a book's companion files.
std::vector<std::uint8_t> MakeBookText(std::size_t size);

}  // namespace bench
