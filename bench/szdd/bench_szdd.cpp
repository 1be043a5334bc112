// SZDD expansion of one generated text file, compressed by mscompress at run time: ours
// (in memory, and file to file through the LZ handles) against libmspack's SZDD decompressor
// (in memory and file to file) and msexpand, in the same run. Every output is checked
// against the original. Usage: bench_szdd [MiB] (64 by default).
#include <mspack.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/szdd/book_text.h"
#include "bench/szdd/mspack_memory.h"
#include "platform/kernel/lz.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/szdd.h"
#include "tests/support/file_bytes.h"

namespace {
using win::INT;
using win::LONG;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The best of several runs, in seconds; after each, outside the timing, check must hold.
double Best(int runs, const std::function<void()>& run, const std::function<bool()>& check) {
    // Higher than a real run takes, so the first one replaces it. The minimum is kept rather than
    // the mean because other load on the machine can only add time.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The clock has stopped by now, so comparing a large output costs nothing in the figures.
        // A failed check ends the whole process, and no rate is printed for wrong output.
        if (!check()) {
            std::fprintf(stderr, "output differs from the original\n");
            std::exit(1);
        }
        best = std::min(best, took.count());
    }
    return best;
}

// The rate counts expanded bytes: 64 MiB in 0.5 s is 128 MiB/s. With a peer of 1.0 s the line ends
// in 2.00x, so above 1 means faster than libmspack; a peer of 0 leaves that column out.
void Report(const char* what, std::size_t bytes, double seconds, double peer) {
    double rate = double(bytes) / seconds / (1 << 20);
    std::printf("%-44s %8.1f MiB/s  %7.3f s", what, rate, seconds);
    if (peer > 0) {
        std::printf("  %5.2fx libmspack", peer / seconds);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering shows each line at once even when the output goes to a pipe, since the steps
    // between them can be long.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::size_t mib = argc > 1 ? std::size_t(std::atol(argv[1])) : 64;
    std::string dir = (fs::temp_directory_path() / "bench-szdd-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so the paths below must be built after this
    // call.
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string original = dir + "/book.txt";
    // mscompress is given only the source name and leaves its result beside it with an underscore
    // appended.
    const std::string compressed = original + "_";
    const std::string expanded = dir + "/expanded.txt";
    const Bytes text = bench::MakeBookText(mib << 20);
    WriteWholeFile(original, text);

    auto start = std::chrono::steady_clock::now();
    if (std::system(("mscompress '" + original + "'").c_str()) != 0) {
        std::fprintf(stderr, "mscompress failed\n");
        return 1;
    }
    std::chrono::duration<double> compressTime = std::chrono::steady_clock::now() - start;
    // Held in memory from here on, so the memory-to-memory runs read nothing from disk.
    const Bytes input = ReadWholeFileBytes(compressed);
    std::printf("%zu MiB of text, %zu bytes compressed by mscompress (%.1f%%) in %.1f s, in %s\n",
                mib, input.size(), 100.0 * double(input.size()) / double(text.size()),
                compressTime.count(), dir.c_str());

    const int runs = 5;
    Bytes out;
    // Both checks compare every byte with the generated text, one for the memory runs and one for
    // the file that all file-to-file runs write.
    auto outIsText = [&] { return out == text; };
    auto fileIsText = [&] { return ReadWholeFileBytes(expanded) == text; };
    double mspackMemory = Best(
        runs, [&] { out = bench::MspackExpandInMemory(input); }, outIsText);
    double oursMemory = Best(
        runs,
        [&] {
            if (win::szdd::Expand(input, out) != win::szdd::Result::Ok) {
                // Emptying the buffer makes a failed expansion fail the check too, whatever Expand
                // had written or an earlier run had left there.
                out.clear();
            }
        },
        outIsText);
    // A null system selects libmspack's own file functions. This decompressor is made once,
    // outside the timing, while MspackExpandInMemory makes a new one on every call.
    msszdd_decompressor* mspack = mspack_create_szdd_decompressor(nullptr);
    double mspackFile = Best(
        runs, [&] { mspack->decompress(mspack, compressed.c_str(), expanded.c_str()); },
        fileIsText);
    mspack_destroy_szdd_decompressor(mspack);
    LONG result = 0;
    double oursFile = Best(
        runs,
        [&] {
            // This out is the open-file record and hides the byte buffer of the same name, which
            // the file runs don't use.
            win::OFSTRUCT in, out;
            // The LZ functions take Windows paths, so the host path is converted first; that
            // conversion, both opens and both closes count in the time.
            INT source = win::LZOpenFile(win::WindowsPath(compressed).c_str(), &in, win::OF_READ);
            INT target = win::LZOpenFile(win::WindowsPath(expanded).c_str(), &out,
                                         win::OF_CREATE | win::OF_WRITE);
            result = win::LZCopy(source, target);
            win::LZClose(source);
            win::LZClose(target);
        },
        [&] { return result == LONG(text.size()) && fileIsText(); });
    const std::string msexpand = "msexpand <'" + compressed + "' >'" + expanded + "'";
    // One run: msexpand writes byte by byte, which takes minutes.
    double msexpandFile = Best(
        1, [&] { result = std::system(msexpand.c_str()); },
        [&] { return result == 0 && fileIsText(); });

    std::printf("Expansion to %zu bytes, best of %d runs (msexpand: one):\n", text.size(), runs);
    // The libmspack lines are the baselines and pass no peer. Memory is compared with memory and
    // file with file, so disk work never counts against one side only.
    Report("libmspack, memory to memory", text.size(), mspackMemory, 0);
    Report("ours (szdd::Expand), memory to memory", text.size(), oursMemory, mspackMemory);
    Report("libmspack, file to file", text.size(), mspackFile, 0);
    Report("ours (LZOpenFile/LZCopy/LZClose), file to file", text.size(), oursFile, mspackFile);
    Report("msexpand, file to file", text.size(), msexpandFile, mspackFile);
    fs::remove_all(dir);
    return 0;
}
