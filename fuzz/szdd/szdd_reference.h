/*
 * Decodes a whole stream held in memory and returns the result code with the bytes. The header is
 * checked first, then control groups are read until the stated length is reached. Each output byte
 * goes through one helper that also records it in the window, so later matches can copy it.
 * Failures return no bytes, not even those already decoded.
 */
#pragma once
// The plainest decoder of SZDD that the format allows, byte by byte through a ring window:
// the oracle that the fast decoder is compared with.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/kernel/szdd.h"

namespace szddref {

struct Output {
    win::szdd::Result result = win::szdd::Result::NotSzdd;
    std::vector<std::uint8_t> bytes;
};

inline Output Expand(std::span<const std::uint8_t> in) {
    using win::szdd::Result;
    static const std::uint8_t magic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
    if (in.size() < 8 || std::memcmp(in.data(), magic, 8) != 0) {
        return {Result::NotSzdd, {}};
    }
    if (in.size() < 14) {
        return {Result::Truncated, {}};
    }
    if (in[8] != 'A') {
        return {Result::UnknownMode, {}};
    }
    // The top byte is widened before its shift; as an int, a value from 0x80 up would reach the
    // sign bit.
    const std::uint64_t length = in[10] | in[11] << 8 | in[12] << 16 | std::uint64_t(in[13]) << 24;
    std::uint8_t window[4096];
    // A match may point at places not yet written, which then yield blanks.
    std::memset(window, ' ', sizeof window);
    unsigned pos = 4080;
    std::size_t i = 14;
    Output out{Result::Ok, {}};
    auto put = [&](std::uint8_t b) {
        out.bytes.push_back(b);
        window[pos] = b;
        pos = (pos + 1) % 4096;
    };
    while (out.bytes.size() < length) {
        if (i >= in.size()) {
            return {Result::Truncated, {}};
        }
        unsigned control = in[i++];
        // The length can be reached in mid-group; the remaining bits and any input after them are
        // ignored.
        for (int bit = 0; bit < 8 && out.bytes.size() < length; ++bit, control >>= 1) {
            if (control & 1) {
                if (i >= in.size()) {
                    return {Result::Truncated, {}};
                }
                put(in[i++]);
                continue;
            }
            if (i + 1 >= in.size()) {
                return {Result::Truncated, {}};
            }
            // The offset is a position in the window, not a distance back: bytes F0 F2 give offset
            // 4080 and count 5.
            unsigned offset = in[i] | (in[i + 1] & 0xF0) << 4;
            unsigned count = (in[i + 1] & 0x0F) + 3;
            i += 2;
            for (unsigned k = 0; k < count && out.bytes.size() < length; ++k) {
                // Copying byte by byte lets a match read what it has just written, which repeats
                // short patterns.
                put(window[(offset + k) % 4096]);
            }
        }
    }
    return out;
}

}  // namespace szddref
