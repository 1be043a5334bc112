// Runs the fuzz target without libFuzzer: every file of the folders given, then, with
// "--random N", N inputs made here from pieces of SETUP.INI lines.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

constexpr std::array<const char*, 23> kPieces = {
    "\r\n", "\r",          "\n",         "\r\r\n\n", ";",          "Code",         "C:\\Books",
    ":",    "?",           "*",          "\x01",     "NULL",       "Desktop",      "favorites",
    "0",    "9",           "2147483648", "-60000",   "COMPRESSED", "uncompressed", "\xc3\xa9",
    "\xe2", "\xf0\x9f\x98"};

std::string RandomInput(std::mt19937& random) {
    static const std::string kLong(1100, 'x');
    std::string text;
    for (int n = random() % 40; n > 0; --n) {
        const std::size_t pick = random() % (kPieces.size() + 1);
        text += pick == kPieces.size() ? kLong : std::string(kPieces[pick]);  // past 1023
        if (random() % 8 == 0) {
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
    std::vector<std::string> inputs;
    long randomCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
            randomCount = std::atol(argv[++i]);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (entry.is_regular_file()) {
                inputs.push_back(ReadFile(entry.path()));
            }
        }
    }
    for (const std::string& input : inputs) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    std::mt19937 random(20261222);
    for (long i = 0; i < randomCount; ++i) {
        const std::string input = RandomInput(random);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    std::printf("%zu files and %ld made inputs: no fault\n", inputs.size(), randomCount);
    return 0;
}
