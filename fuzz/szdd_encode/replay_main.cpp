// Runs the encoder's fuzz target without libFuzzer: every file of the folders given, then,
// with "--random N", N inputs made here: bytes from small alphabets (many matches, long runs,
// blanks that meet the window's filling), plain random bytes, and cuts of the files.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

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
    std::vector<Bytes> seeds;
    long randomCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
            randomCount = std::atol(argv[++i]);
            continue;
        }
        std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    seeds.push_back(ReadFile(entry.path()));
                }
            }
        } else {
            seeds.push_back(ReadFile(path));
        }
    }
    for (const Bytes& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    }
    std::mt19937 random(20261222);
    for (long i = 0; i < randomCount; ++i) {
        Bytes input = RandomInput(random);
        if (i % 4 == 0 && !seeds.empty()) {
            input = seeds[random() % seeds.size()];
            input.resize(random() % (input.size() + 1));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}
