// The path mapping's replay: the kept inputs, then inputs made from pieces of Windows paths.
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "fuzz/replay/replay.h"

namespace {

constexpr std::array<const char*, 20> kPieces = {
    "..", ".", "\\", "/",   "C:",   "c:", "Z:", "D:",       "a", "B", ":",
    "*",  "?", " ",  "...", "\xff", "\n", "%s", "\xc3\xa9", ""};  // the last stands for a zero byte

std::string RandomInput(std::mt19937& random) {
    std::string text;
    for (int n = random() % 48; n > 0; --n) {
        const std::size_t pick = random() % kPieces.size();
        text += pick + 1 == kPieces.size() ? std::string(1, '\0') : std::string(kPieces[pick]);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    return RunTextFuzzReplay(argc, argv, 20261222, RandomInput);
}
