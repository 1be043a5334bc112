// Fuzz target of the SZDD encoder: every input, encoded, expands through the decoder to
// exactly itself, whole and fed in pieces, and stays within the encoder's size bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/kernel/szdd.h"
#include "platform/kernel/szdd_encode.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> in(data, size);
    std::vector<std::uint8_t> encoded;
    Check(win::szdd::Encode(in, size > 0 ? data[size - 1] : 0, encoded));
    Check(encoded.size() <= win::szdd::MaxEncodedSize(size));
    std::vector<std::uint8_t> out;
    Check(win::szdd::Expand(encoded, out) == win::szdd::Result::Ok);
    Check(out.size() == size && std::equal(out.begin(), out.end(), in.begin()));

    // Pieces of a size taken from the input, so that matches and groups are split.
    win::szdd::Decoder decoder;
    Check(decoder.ReadHeader(std::span(encoded).first(win::szdd::kHeaderSize)) ==
          win::szdd::Result::Ok);
    const std::size_t piece = 1 + (size > 0 ? data[0] % 23 : 0);
    out.clear();
    for (std::size_t at = win::szdd::kHeaderSize; at < encoded.size(); at += piece) {
        decoder.Feed(std::span(encoded).subspan(at, std::min(piece, encoded.size() - at)), out);
    }
    Check(decoder.Finish() == win::szdd::Result::Ok);
    Check(out.size() == size && std::equal(out.begin(), out.end(), in.begin()));
    return 0;
}
