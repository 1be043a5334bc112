/*
 * Turns command-line arguments into calls of the linked fuzz target. All paths are loaded into
 * memory first, then the files are run, and only then the made inputs, whose maker is handed the
 * loaded files as raw material. A fault is expected to end the process inside the target, so
 * reaching the closing message is what marks success. The text variant wraps its maker and goes
 * through the same driver.
 */
#include "fuzz/replay/replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

FuzzBytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return FuzzBytes(std::istreambuf_iterator<char>(in), {});
}

// False when the path names nothing: a mistyped folder would else replay nothing and pass.
bool AddSeeds(const std::filesystem::path& path, std::vector<FuzzBytes>& seeds) {
    // With the error code, a failed lookup is reported as a missing path instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        std::fprintf(stderr, "%s: no such file or folder\n", path.c_str());
        return false;
    }
    if (!std::filesystem::is_directory(path)) {
        seeds.push_back(ReadFile(path));
        return true;
    }
    // Subfolders are not entered, and the order of the entries is up to the file system.
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
            seeds.push_back(ReadFile(entry.path()));
        }
    }
    return true;
}

}  // namespace

int RunFuzzReplay(int argc, char** argv, std::uint32_t randomSeed, const MakeFuzzInput& make) {
    std::vector<FuzzBytes> seeds;
    long randomCount = 0;
    for (int i = 1; i < argc; ++i) {
        // A trailing "--random" with no number after it fails this test and is treated as a path.
        if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
            randomCount = std::atol(argv[++i]);
            continue;
        }
        if (!AddSeeds(argv[i], seeds)) {
            return 1;
        }
    }
    for (const FuzzBytes& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    }
    // One generator serves all rounds, so an input depends on the draws of the rounds before it.
    std::mt19937 random(randomSeed);
    for (long round = 0; round < randomCount; ++round) {
        const FuzzBytes input = make(random, seeds, round);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu files and %ld made inputs: no fault\n", seeds.size(), randomCount);
    return 0;
}

int RunTextFuzzReplay(int argc, char** argv, std::uint32_t randomSeed,
                      const std::function<std::string(std::mt19937& random)>& make) {
    // Capturing the maker by reference is enough, since the driver finishes before this call
    // returns.
    return RunFuzzReplay(argc, argv, randomSeed,
                         [&make](std::mt19937& random, const std::vector<FuzzBytes>&, long) {
                             const std::string text = make(random);
                             return FuzzBytes(text.begin(), text.end());
                         });
}
