#pragma once
// libmspack's SZDD decompressor over memory buffers, so that its decoder is measured without
// file I/O, as ours is.
#include <cstdint>
#include <vector>

namespace bench {

std::vector<std::uint8_t> MspackExpandInMemory(const std::vector<std::uint8_t>& compressed);

}  // namespace bench
