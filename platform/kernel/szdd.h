#pragma once
// The SZDD decoder: a pure function from compressed bytes to expanded bytes. Strict: an
// unknown mode, input that ends early (also between the two bytes of a match) or output
// shorter than the header's length is an error; decoding stops at the header's length.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace win::szdd {

inline constexpr std::size_t kHeaderSize = 14;

enum class Result { Ok, NotSzdd, UnknownMode, Truncated };

// True when the bytes begin with the SZDD magic.
bool HasMagic(std::span<const std::uint8_t> data);

// Streaming decoder: feed input in pieces; output is appended to a vector (Feed) or handed out
// piece by piece from the decoder's own buffer (Decode).
class Decoder {
  public:
    Decoder();
    // Feeds the first 14 bytes; NotSzdd or UnknownMode when they are not an SZDD header,
    // Truncated when they begin with the magic but are fewer than 14.
    Result ReadHeader(std::span<const std::uint8_t> header);
    std::uint32_t ExpandedLength() const { return m_nLength; }
    // Decodes the next piece of input; appends to out. Stops once the length is reached.
    void Feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);
    // Decodes from the front of input into the decoder's own buffer until the input is used,
    // the buffer is full or the length is reached; drops the bytes it used from input. The
    // result holds the new output and stays valid until the next call.
    std::span<const std::uint8_t> Decode(std::span<const std::uint8_t>& input);
    // True once the header's length has come out.
    bool Done() const { return m_nProduced == m_nLength; }
    // After the last piece: Ok when exactly the header's length came out, else Truncated.
    Result Finish() const;

  private:
    void Rewind();
    void DecodeGroups(const std::uint8_t*& in, const std::uint8_t* inEnd);
    void DecodeStep(const std::uint8_t*& in, const std::uint8_t* inEnd);

    // The last 4096 bytes of output (blanks before the first), then the output of this call.
    // The window is this buffer seen modulo 4096, so a match is one copy inside it.
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_nOut = 0;  // where the next byte goes in m_buffer
    unsigned m_nPhase = 0;   // window position of m_buffer[i] is (i + m_nPhase) % 4096
    std::uint32_t m_nLength = 0;
    std::uint32_t m_nProduced = 0;
    unsigned m_nControl = 1;  // remaining bits of the control byte, above a marker bit
    int m_nPendingLow = -1;   // first byte of a match whose second byte has not come yet
    Result m_header = Result::NotSzdd;
};

// Whole-buffer form: Ok and the expanded bytes, or the error and no bytes.
Result Expand(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);

}  // namespace win::szdd
