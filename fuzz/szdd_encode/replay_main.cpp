// The encoder's replay: the files given, then bytes from small alphabets (many matches, long
// runs, blanks that meet the window's filling), plain random bytes, and cuts of the files.
#include <cstdint>
#include <random>
#include <vector>

#include "fuzz/replay/replay.h"

namespace {
using Bytes = FuzzBytes;

// Sizes up to a few windows, mostly small, and now and then past a round of the matcher.
std::size_t RandomSize(std::mt19937& random) {
    switch (random() % 8) {
        case 0:
            return random() % 16;
        case 1:
            return 60'000 + random() % 80'000;
        default:
            return random() % 12'000;
    }
}

Bytes RandomInput(std::mt19937& random) {
    const Bytes alphabets[] = {{' '}, {' ', 'a'}, {'a', 'b', 'c', '\r', '\n'}, {0, 0xFF}};
    Bytes input(RandomSize(random));
    if (random() % 3 == 0) {
        for (auto& b : input) {
            b = std::uint8_t(random());
        }
        return input;
    }
    const Bytes& alphabet = alphabets[random() % std::size(alphabets)];
    // Runs of one symbol as long as the longest match, and longer.
    for (std::size_t i = 0; i < input.size();) {
        const std::uint8_t symbol = alphabet[random() % alphabet.size()];
        for (std::size_t run = 1 + random() % 24; run > 0 && i < input.size(); --run) {
            input[i++] = symbol;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    return RunFuzzReplay(argc, argv, 20261222,
                         [](std::mt19937& random, const std::vector<Bytes>& seeds, long round) {
                             Bytes input = RandomInput(random);
                             if (round % 4 == 0 && !seeds.empty()) {
                                 input = seeds[random() % seeds.size()];
                                 input.resize(random() % (input.size() + 1));
                             }
                             return input;
                         });
}
