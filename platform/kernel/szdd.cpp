#include "platform/kernel/szdd.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace win::szdd {
namespace {

constexpr std::uint8_t kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr std::uint8_t kModeA = 'A';
constexpr unsigned kWindow = 4096;
constexpr unsigned kMask = kWindow - 1;
constexpr unsigned kStart = kWindow - 16;
constexpr unsigned kMaxMatch = 18;
// Output of one control byte at most, and the bytes a wide match copy may write past its end.
constexpr std::size_t kMaxGroupOut = 8 * kMaxMatch;
constexpr std::size_t kOvershoot = 24 - 3;
// Input of one control byte at most (itself and eight matches), and what the wide copy of a
// run of literals may read past the group.
constexpr std::ptrdiff_t kMaxGroupIn = 1 + 8 * 2;
constexpr std::ptrdiff_t kOverread = 8 - 1;
// Output gathered per Decode call before the buffer is rewound to its last 4096 bytes.
constexpr std::size_t kChunk = 128 * 1024;
constexpr std::size_t kCap = kWindow + kChunk;
constexpr std::size_t kBufferSize = kCap + kMaxGroupOut + kOvershoot;

inline void Copy8(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, 8);
}

// Distance back from the output position to window offset: 1 to 4096.
inline unsigned Distance(unsigned position, unsigned offset) {
    return ((position - offset - 1) & kMask) + 1;
}

}  // namespace

bool HasMagic(std::span<const std::uint8_t> data) {
    return data.size() >= sizeof kMagic && std::memcmp(data.data(), kMagic, sizeof kMagic) == 0;
}

Decoder::Decoder() = default;

Result Decoder::ReadHeader(std::span<const std::uint8_t> header) {
    if (!HasMagic(header)) {
        return m_header = Result::NotSzdd;
    }
    if (header.size() < kHeaderSize) {
        return m_header = Result::Truncated;
    }
    if (header[8] != kModeA) {
        return m_header = Result::UnknownMode;
    }
    // header[9] is the last character of the original name, which the target does not need.
    m_nLength = std::uint32_t(header[10]) | std::uint32_t(header[11]) << 8 |
                std::uint32_t(header[12]) << 16 | std::uint32_t(header[13]) << 24;
    if (!m_buffer) {
        m_buffer.reset(new std::uint8_t[kBufferSize]);
    }
    std::memset(m_buffer.get(), ' ', kWindow);
    m_nOut = kWindow;
    m_nPhase = kStart;  // (kWindow + kStart) % kWindow
    m_nProduced = 0;
    m_nControl = 1;
    m_nPendingLow = -1;
    return m_header = Result::Ok;
}

void Decoder::Rewind() {
    std::memmove(m_buffer.get(), m_buffer.get() + m_nOut - kWindow, kWindow);
    m_nPhase = (m_nPhase + m_nOut) & kMask;
    m_nOut = kWindow;
}

// Whole control groups without per-byte checks, while the input holds a full group, the
// buffer has room for its output and the length cannot end inside it.
void Decoder::DecodeGroups(const std::uint8_t*& in, const std::uint8_t* inEnd) {
    std::uint32_t remaining = m_nLength - m_nProduced;
    if (m_nControl != 1 || inEnd - in < kMaxGroupIn + kOverread || remaining < kMaxGroupOut) {
        return;
    }
    std::uint8_t* const base = m_buffer.get();
    std::uint8_t* const start = base + m_nOut;
    std::uint8_t* op = start;
    std::uint8_t* const opStop = base + std::min(kCap, m_nOut + remaining - kMaxGroupOut);
    const std::uint8_t* ip = in;
    const std::uint8_t* const ipStop = inEnd - kMaxGroupIn - kOverread;
    const unsigned phase = m_nPhase;
    while (ip <= ipStop && op <= opStop) {
        unsigned control = *ip++;
        if (control == 0xFF) {
            Copy8(op, ip);
            op += 8;
            ip += 8;
            continue;
        }
        // A run of literals is one wide copy; then comes a match, or the group's end.
        for (int left = 8;;) {
            const int run = std::countr_one(control);
            Copy8(op, ip);
            op += run;
            ip += run;
            left -= run;
            if (left == 0) {
                break;
            }
            control >>= run + 1;
            --left;
            const unsigned offset = ip[0] | (ip[1] & 0xF0u) << 4;
            const unsigned length = (ip[1] & 0x0Fu) + 3;
            ip += 2;
            const unsigned distance = Distance(unsigned(op - base) + phase, offset);
            const std::uint8_t* from = op - distance;
            if (distance >= 8) {
                // Each block reads only bytes that earlier blocks have written.
                Copy8(op, from);
                Copy8(op + 8, from + 8);
                Copy8(op + 16, from + 16);
            } else {
                for (unsigned i = 0; i < length; ++i) {
                    op[i] = from[i];
                }
            }
            op += length;
            if (left == 0) {
                break;
            }
        }
    }
    in = ip;
    m_nOut += std::size_t(op - start);
    m_nProduced += std::uint32_t(op - start);
}

// One control byte, literal, or match (or half of one), with every check.
void Decoder::DecodeStep(const std::uint8_t*& in, const std::uint8_t* inEnd) {
    if (m_nControl == 1) {
        m_nControl = 0x100u | *in++;
        return;
    }
    if (m_nControl & 1) {
        m_buffer[m_nOut++] = *in++;
        ++m_nProduced;
        m_nControl >>= 1;
        return;
    }
    if (m_nPendingLow < 0) {
        m_nPendingLow = *in++;
        if (in == inEnd) {
            return;
        }
    }
    unsigned high = *in++;
    unsigned offset = unsigned(m_nPendingLow) | (high & 0xF0u) << 4;
    unsigned length = std::min((high & 0x0Fu) + 3, unsigned(m_nLength - m_nProduced));
    m_nPendingLow = -1;
    m_nControl >>= 1;
    std::uint8_t* to = m_buffer.get() + m_nOut;
    const std::uint8_t* from = to - Distance(unsigned(m_nOut) + m_nPhase, offset);
    for (unsigned i = 0; i < length; ++i) {
        to[i] = from[i];
    }
    m_nOut += length;
    m_nProduced += length;
}

std::span<const std::uint8_t> Decoder::Decode(std::span<const std::uint8_t>& input) {
    if (m_header != Result::Ok) {
        return {};
    }
    if (m_nOut >= kCap) {
        Rewind();
    }
    const std::size_t first = m_nOut;
    const std::uint8_t* in = input.data();
    const std::uint8_t* const inEnd = in + input.size();
    while (in != inEnd && m_nOut < kCap && !Done()) {
        DecodeGroups(in, inEnd);
        if (in != inEnd && m_nOut < kCap && !Done()) {
            DecodeStep(in, inEnd);
        }
    }
    input = input.subspan(std::size_t(in - input.data()));
    return {m_buffer.get() + first, m_nOut - first};
}

void Decoder::Feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
    while (!input.empty() && m_header == Result::Ok && !Done()) {
        std::span<const std::uint8_t> piece = Decode(input);
        out.insert(out.end(), piece.begin(), piece.end());
    }
}

Result Decoder::Finish() const {
    if (m_header != Result::Ok) {
        return m_header;
    }
    return Done() ? Result::Ok : Result::Truncated;
}

Result Expand(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    out.clear();
    Decoder decoder;
    Result header = decoder.ReadHeader(data.first(std::min(data.size(), kHeaderSize)));
    if (header != Result::Ok) {
        return header;
    }
    std::span<const std::uint8_t> body = data.subspan(kHeaderSize);
    // Two input bytes give at most 18 output bytes, so a forged length reserves no more.
    out.reserve(std::min<std::uint64_t>(decoder.ExpandedLength(), body.size() * 9));
    decoder.Feed(body, out);
    Result result = decoder.Finish();
    if (result != Result::Ok) {
        out.clear();
    }
    return result;
}

}  // namespace win::szdd
