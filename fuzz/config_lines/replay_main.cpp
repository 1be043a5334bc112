// The decoding's replay: the kept inputs, then inputs made of byte-order marks, line ends, NULs
// and letters in the encodings editors write, around the read limit.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "core/config.h"
#include "fuzz/replay/replay.h"

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, 16> kPieces = {
    "\xef\xbb\xbf"sv, "\xff\xfe"sv, "\xfe\xff"sv, "\r\n"sv,
    "\r"sv,           "\n"sv,       ";"sv,        "Code"sv,
    "C:\\Books"sv,    "\xc3\xa9"sv, "\xe2\x82"sv, "\xd8\x3d"sv,
    "\x3d\xd8"sv,     "\r\0\n\0"sv, "\0\r\0\n"sv, "\0"sv};

std::string RandomInput(std::mt19937& random) {
    static const std::string kLong(1100, 'x');
    std::string text;
    for (int n = random() % 40; n > 0; --n) {
        const std::size_t pick = random() % (kPieces.size() + 1);
        text.append(pick == kPieces.size() ? std::string_view(kLong) : kPieces[pick]);  // past 1023
        if (random() % 8 == 0) {
            text += static_cast<char>(random());
        }
    }
    if (random() % 8 == 0) {
        // Around the read limit, by one byte either way or inside a UTF-16 pair.
        text.resize(kConfigReadLimit - 4 + random() % 8, random() % 2 == 0 ? '\r' : 'y');
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    return RunTextFuzzReplay(argc, argv, 20270104, RandomInput);
}
