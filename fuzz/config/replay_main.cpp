// The configuration's replay: the kept inputs, then inputs made from pieces of SETUP.INI lines.
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "fuzz/replay/replay.h"

namespace {

// 2147483648 is one more than a signed 32-bit integer can hold.
constexpr std::array<const char*, 23> kPieces = {
    "\r\n", "\r",          "\n",         "\r\r\n\n", ";",          "Code",         "C:\\Books",
    ":",    "?",           "*",          "\x01",     "NULL",       "Desktop",      "favorites",
    "0",    "9",           "2147483648", "-60000",   "COMPRESSED", "uncompressed", "\xc3\xa9",
    "\xe2", "\xf0\x9f\x98"};

std::string RandomInput(std::mt19937& random) {
    static const std::string kLong(1100, 'x');
    std::string text;
    for (int n = random() % 40; n > 0; --n) {
        // One pick beyond the table, index 23, stands for the long text, so it comes up as often
        // as any single piece.
        const std::size_t pick = random() % (kPieces.size() + 1);
        text += pick == kPieces.size() ? kLong : std::string(kPieces[pick]);  // past 1023
        if (random() % 8 == 0) {
            // The cast keeps one byte of the random number, so any byte value can appear, zero
            // included.
            text += static_cast<char>(random());
        }
    }
    if (random() % 16 == 0) {
        text.resize(text.size() + 9000, '\r');  // past the read limit
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // The fixed seed makes the same inputs come back on each run with the same count.
    return RunTextFuzzReplay(argc, argv, 20261222, RandomInput);
}
