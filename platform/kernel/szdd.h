#pragma once
// The SZDD decoder: a pure function from compressed bytes to expanded bytes. Strict: an
// unknown mode, input that ends early (also between the two bytes of a match) or output
// shorter than the header's length is an error; decoding stops at the header's length.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace win::szdd {

inline constexpr std::size_t kHeaderSize = 14;

enum class Result { Ok, NotSzdd, UnknownMode, Truncated };

// True when the bytes begin with the SZDD magic.
bool HasMagic(std::span<const std::uint8_t> data);

// Streaming decoder: feed input in pieces, receive output through the sink.
class Decoder {
public:
    // Feeds the first 14 bytes; NotSzdd or UnknownMode when they are not an SZDD header.
    Result ReadHeader(std::span<const std::uint8_t> header);
    std::uint32_t ExpandedLength() const { return m_nLength; }
    // Decodes the next piece of input; appends to out. Stops once the length is reached.
    void Feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);
    // After the last piece: Ok when exactly the header's length came out, else Truncated.
    Result Finish() const;

private:
    std::uint8_t m_window[4096];
    unsigned m_nPos = 4080;
    std::uint32_t m_nLength = 0;
    std::uint64_t m_nProduced = 0;
    unsigned m_nControl = 0;   // remaining bits of the control byte, with a marker bit
    int m_nPendingLow = -1;    // first byte of a match whose second byte has not come yet
    bool m_bWindowReady = false;
};

// Whole-buffer form: Ok and the expanded bytes, or the error.
Result Expand(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);

}  // namespace win::szdd
