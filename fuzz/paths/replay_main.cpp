// Runs the fuzz target without libFuzzer: every file of the folders given, then, with
// "--random N", N inputs made here from pieces of Windows paths.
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
