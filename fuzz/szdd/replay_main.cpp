// Runs the fuzz target without libFuzzer: every file of the folders given, then, with
// "--random N", N inputs made here: SZDD streams built at random and mutations of the files.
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
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A well-formed header and a body of control groups, mostly matches when matchy, with a
// length near what the body gives, so that short, exact and overlong lengths all come up.
Bytes RandomStream(std::mt19937& random, std::size_t groups, bool matchy) {
    Bytes s = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 0, 0, 0, 0};
    std::uint64_t produced = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint8_t control = std::uint8_t(random());
        if (matchy) {
            control &= std::uint8_t(random());
        }
        s.push_back(control);
        for (int bit = 0; bit < 8; ++bit) {
            if (control >> bit & 1) {
                s.push_back(std::uint8_t(random()));
                produced += 1;
            } else {
                s.push_back(std::uint8_t(random()));
                s.push_back(std::uint8_t(random()));
                produced += (s.back() & 0x0F) + 3;
            }
        }
    }
    std::uint64_t length = produced;
    switch (random() % 4) {
        case 0:
            length = produced - std::min<std::uint64_t>(produced, random() % 40);
            break;
        case 1:
            length = produced + random() % 40;
            break;
        default:
            break;
    }
    for (int i = 0; i < 4; ++i) {
        s[10 + i] = std::uint8_t(length >> (8 * i));
    }
    return s;
}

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
                s.insert(s.begin() + std::ptrdiff_t(random() % (s.size() + 1)),
                         std::uint8_t(random()));
                break;
            default:
                if (s.size() > 13)
                    s[10 + random() % 4] = std::uint8_t(random());
                break;
        }
    }
    return s;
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
    std::mt19937 random(20240501);
    for (long i = 0; i < randomCount; ++i) {
        Bytes input;
        if (i % 100 == 0) {
            input = RandomStream(random, 2000 + random() % 4000, true);  // past the output buffer
        } else if (i % 2 == 0 || seeds.empty()) {
            input = RandomStream(random, random() % 64, random() % 2 == 0);
        } else {
            input = seeds[random() % seeds.size()];
        }
        if (i % 3 != 0) {
            input = Mutate(random, std::move(input));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu files and %ld made inputs: no fault\n", seeds.size(), randomCount);
    return 0;
}
