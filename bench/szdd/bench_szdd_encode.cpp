// SZDD compression of one generated text file: ours (in memory, and the publisher's tool from
// file to file) against mscompress, in the same run, with the sizes each writes. Every output
// of ours is expanded again and checked against the original.
// Usage: bench_szdd_encode [MiB] [setup-tool] (64 MiB by default; the tool is optional).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/szdd/book_text.h"
#include "platform/kernel/szdd.h"
#include "platform/kernel/szdd_encode.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

double Seconds(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A step that went wrong; main reports it once the scratch folder (and its text) is gone.
struct Failure {
    const char* what;
};
[[noreturn]] void Fail(const char* what) {
    throw Failure{what};
}

bool ExpandsTo(const Bytes& compressed, const Bytes& original) {
    Bytes out;
    return win::szdd::Expand(compressed, out) == win::szdd::Result::Ok && out == original;
}

void Report(const char* what, std::size_t bytes, double seconds, std::size_t size,
            double peerSeconds, std::size_t peerSize) {
    std::printf("%-34s %8.1f MiB/s  %8.3f s  %10zu bytes (%.2f%%)", what,
                double(bytes) / seconds / (1 << 20), seconds, size,
                100.0 * double(size) / double(bytes));
    if (peerSeconds > 0) {
        std::printf("  %6.1fx as fast, %+.2f%% size vs mscompress", peerSeconds / seconds,
                    100.0 * (double(size) - double(peerSize)) / double(peerSize));
    }
    std::printf("\n");
}

void Run(std::size_t mib, const std::string& tool) {
    const ScratchFolder scratch("bench-szdd-encode");
    const std::string dir = scratch.Path().string();
    const Bytes text = bench::MakeBookText(mib << 20);
    fs::create_directories(dir + "/plain");
    const std::string original = dir + "/plain/book.txt";
    WriteWholeFile(original, text);

    // One run of mscompress: at its pace a 64 MiB text takes more than a minute.
    const double theirs = Seconds([&] {
        if (std::system(("mscompress '" + original + "' >/dev/null").c_str()) != 0) {
            Fail("mscompress failed");
        }
    });
    const std::size_t theirSize = ReadWholeFileBytes(original + "_").size();
    fs::remove(original + "_");

    Bytes ours;
    double oursMemory = 1e9;
    for (int run = 0; run < 3; ++run) {
        ours.clear();
        oursMemory = std::min(oursMemory, Seconds([&] {
                                  if (!win::szdd::Encode(text, 't', ours)) {
                                      Fail("Encode refused the input");
                                  }
                              }));
        if (!ExpandsTo(ours, text)) {
            Fail("our output does not expand to the original");
        }
    }

    std::printf("Compression of %zu MiB of text (%zu bytes):\n", mib, text.size());
    Report("mscompress, file to file", text.size(), theirs, theirSize, 0, 0);
    Report("ours (szdd::Encode), in memory", text.size(), oursMemory, ours.size(), theirs,
           theirSize);
    if (!tool.empty()) {
        const std::string command =
            "'" + tool + "' compress '" + dir + "/plain' '" + dir + "/compressed' >/dev/null 2>&1";
        const double toolSeconds = Seconds([&] {
            if (std::system(command.c_str()) != 0) {
                Fail("setup-tool compress failed");
            }
        });
        const Bytes written = ReadWholeFileBytes(dir + "/compressed/book.txt");
        if (!ExpandsTo(written, text)) {
            Fail("the tool's output does not expand to the original");
        }
        Report("setup-tool compress, file to file", text.size(), toolSeconds, written.size(),
               theirs, theirSize);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::size_t mib = argc > 1 ? std::size_t(std::atol(argv[1])) : 64;
    const std::string tool = argc > 2 ? argv[2] : "";
    try {
        Run(mib, tool);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.what);
        return 1;
    }
    return 0;
}
