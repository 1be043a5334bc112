// Fuzz target of the SZDD decoder: every input must give the reference decoder's result and
// bytes, whole and when fed in pieces, without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/szdd/szdd_reference.h"
#include "platform/kernel/szdd.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Feeds the body in pieces whose sizes come from the input itself.
void CheckInPieces(std::span<const std::uint8_t> in, const szddref::Output& expected) {
    win::szdd::Decoder decoder;
    if (decoder.ReadHeader(in.first(win::szdd::kHeaderSize)) != win::szdd::Result::Ok) {
        return;
    }
    std::vector<std::uint8_t> out;
    std::size_t at = win::szdd::kHeaderSize;
    for (std::size_t n = 0; at < in.size(); ++n) {
        std::size_t piece = 1 + in[n % in.size()] % 61;
        std::size_t size = piece < in.size() - at ? piece : in.size() - at;
        decoder.Feed(in.subspan(at, size), out);
        at += size;
    }
    Check(decoder.Finish() == expected.result);
    if (expected.result == win::szdd::Result::Ok) {
        Check(out == expected.bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> in(data, size);
    std::vector<std::uint8_t> out;
    win::szdd::Result result = win::szdd::Expand(in, out);
    szddref::Output expected = szddref::Expand(in);
    Check(result == expected.result);
    Check(out == expected.bytes);
    Check(win::szdd::HasMagic(in) == (result != win::szdd::Result::NotSzdd));
    if (size >= win::szdd::kHeaderSize) {
        CheckInPieces(in, expected);
    }
    return 0;
}
