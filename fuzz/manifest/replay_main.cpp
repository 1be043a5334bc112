// The manifest's replay: the kept inputs, then manifests made of pieces of lines, most of them
// ended by the checksum their lines need, so that the lines themselves are parsed.
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "core/manifest.h"
#include "fuzz/replay/replay.h"

namespace {

// The backslashes are doubled for C++ only: "\\x4" puts a backslash, x and 4 into the text, an
// escape one digit short. The two long numbers are the largest unsigned 64-bit value and the one
// after it, so a size is tried on both sides of overflow.
constexpr std::array<const char*, 22> kPieces = {"setup-manifest 1",
                                                 "setup-manifest 2",
                                                 " ",
                                                 "  ",
                                                 "0",
                                                 "18446744073709551615",
                                                 "18446744073709551616",
                                                 "-1",
                                                 "a.txt",
                                                 "Sub/b.txt",
                                                 "\\\\",
                                                 "\\n",
                                                 "\\r",
                                                 "\\x00",
                                                 "\\x4",
                                                 "\\xzz",
                                                 "\\",
                                                 "/",
                                                 "..",
                                                 "\xc3\xa9",
                                                 "\r",
                                                 "\t"};

// Builds 0 to 11 lines. Pieces are joined with nothing between them, so a line has a separator
// only where a blank was drawn.
std::string RandomInput(std::mt19937& random) {
    static const std::string kHash = win::HashToHex(win::HashOf("a"));
    std::string body;
    for (int line = random() % 12; line > 0; --line) {
        if (random() % 2 == 0) {
            // One time in 16 the hash is cut to at most 63 digits.
            body += kHash.substr(0, 64 - (random() % 16 == 0 ? 1 : 0));
        }
        for (int n = random() % 6; n > 0; --n) {
            body += kPieces[random() % kPieces.size()];
            if (random() % 10 == 0) {
                // Can be a line feed too, which splits the line.
                body += static_cast<char>(random());
            }
        }
        body += '\n';
    }
    // Without an end line the body is empty or ends in a line feed, the case in which the fuzz
    // target appends the checksum itself.
    if (random() % 8 == 0) {
        return body;
    }
    // Hashed last, over the finished body with its final line feed; a later change to the body
    // would break the match.
    return body + "end " + win::HashToHex(win::HashOf(body)) + (random() % 16 == 0 ? "" : "\n");
}

}  // namespace

int main(int argc, char** argv) {
    return RunTextFuzzReplay(argc, argv, 20270104, RandomInput);
}
