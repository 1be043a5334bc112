// The decoder's replay: the files given, then SZDD streams built at random and mutations of
// the files.
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "fuzz/replay/replay.h"

namespace {
using Bytes = FuzzBytes;

// A well-formed header and a body of control groups, mostly matches when matchy, with a
// length near what the body gives, so that short, exact and overlong lengths all come up.
Bytes RandomStream(std::mt19937& random, std::size_t groups, bool matchy) {
    // Fourteen bytes of header; the last four, at 10 to 13, hold the length and are filled in once
    // the body is known.
    Bytes s = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 0, 0, 0, 0};
    std::uint64_t produced = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint8_t control = std::uint8_t(random());
        if (matchy) {
            // Combining two random bytes with AND leaves each bit set one time in four, so about
            // six of a group's eight items are matches.
            control &= std::uint8_t(random());
        }
        s.push_back(control);
        for (int bit = 0; bit < 8; ++bit) {
            // Bits are used from the lowest up, as the decoder reads them: 1 announces a literal
            // byte, 0 a match of two bytes.
            if (control >> bit & 1) {
                s.push_back(std::uint8_t(random()));
                produced += 1;
            } else {
                s.push_back(std::uint8_t(random()));
                s.push_back(std::uint8_t(random()));
                // The low four bits of the second byte give the match length less 3, so a match
                // yields 3 to 18 bytes.
                produced += (s.back() & 0x0F) + 3;
            }
        }
    }
    std::uint64_t length = produced;
    switch (random() % 4) {
        case 0:
            // The minimum keeps the unsigned length from wrapping: 10 produced bytes and a draw of
            // 25 give 0.
            length = produced - std::min<std::uint64_t>(produced, random() % 40);
            break;
        case 1:
            length = produced + random() % 40;
            break;
        default:
            break;
    }
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: a length of 300 is stored as 2C 01 00 00.
        s[10 + i] = std::uint8_t(length >> (8 * i));
    }
    return s;
}

// Works on its own copy and applies one to four changes in a row, each to the result of the one
// before. An input may become empty on the way, hence the size tests.
Bytes Mutate(std::mt19937& random, Bytes s) {
    for (int n = 1 + random() % 4; n > 0; --n) {
        switch (random() % 4) {
            case 0:
                if (!s.empty())
                    s[random() % s.size()] ^= std::uint8_t(1 << random() % 8);
                break;
            case 1:
                s.resize(s.empty() ? 0 : random() % s.size());
                break;
            case 2:
                // The extra position in the modulus allows insertion at the very end, and keeps an
                // empty input from dividing by zero.
                s.insert(s.begin() + std::ptrdiff_t(random() % (s.size() + 1)),
                         std::uint8_t(random()));
                break;
            default:
                // Aims at the length field alone, so that the stated length and the body disagree.
                if (s.size() > 13)
                    s[10 + random() % 4] = std::uint8_t(random());
                break;
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    return RunFuzzReplay(argc, argv, 20240501,
                         [](std::mt19937& random, const std::vector<Bytes>& seeds, long round) {
                             Bytes input;
                             if (round % 100 == 0) {
                                 // Past the decoder's output buffer.
                                 input = RandomStream(random, 2000 + random() % 4000, true);
                             } else if (round % 2 == 0 || seeds.empty()) {
                                 // Even rounds build a stream, and so do odd ones when no files
                                 // were given; otherwise odd rounds take a file.
                                 input = RandomStream(random, random() % 64, random() % 2 == 0);
                             } else {
                                 input = seeds[random() % seeds.size()];
                             }
                             // Every third round goes in unchanged, so well-formed streams and
                             // untouched files are tried as well as damaged ones.
                             if (round % 3 != 0) {
                                 input = Mutate(random, std::move(input));
                             }
                             return input;
                         });
}
