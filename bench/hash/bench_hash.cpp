// The cost of checking a file against the manifest, against the copy that writes it: SHA-256 in
// memory (a large buffer, and 4 KiB pieces each hashed alone), and CopyFile with and without
// the content check, which reads the written file back from the page cache and hashes it
// before the commit. The data is made in a temporary folder (TMPDIR) and removed at the end.
//
//   bench_hash [big file MiB = 256] [small files = 10000] [rounds = 3]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/content_check.h"
#include "platform/kernel/content_hash.h"
#include "platform/kernel/files.h"
#include "tests/support/drive_z.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSmallFileSize = 4096;

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

// Copies every file of the list into target, each with its expected content when checked.
void CopyAll(const std::vector<fs::path>& files, const std::vector<win::ExpectedContent>& expected,
             const fs::path& target, bool checked) {
    fs::create_directories(target);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string to = OnDriveZ(target / files[i].filename());
        bool copied = false;
        if (checked) {
            const win::ContentCheck check(expected[i]);
            copied = win::CopyFile(OnDriveZ(files[i]).c_str(), to.c_str(), win::FALSE) != 0;
        } else {
            copied = win::CopyFile(OnDriveZ(files[i]).c_str(), to.c_str(), win::FALSE) != 0;
        }
        if (!copied) {
            std::fprintf(stderr, "the copy of %s failed\n", files[i].c_str());
            std::exit(2);
        }
    }
}

// Copies the files plainly and checked in turns, round after round, into fresh targets (the
// sources stay in the page cache, so the copy is what is timed); prints the medians.
void CompareCopies(const char* what, const std::vector<fs::path>& files, std::uint64_t bytes,
                   const fs::path& work, int rounds) {
    std::vector<win::ExpectedContent> expected;
    for (const fs::path& file : files) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const auto content = win::HashOpenFile(fd);
        close(fd);
        expected.push_back({content->nSize, content->hash});
    }
    std::vector<double> plain;
    std::vector<double> checked;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool check = (round + turn) % 2 == 1;
            const fs::path target = work / "target";
            (check ? checked : plain).push_back(Seconds([&] {
                CopyAll(files, expected, target, check);
            }));
            fs::remove_all(target);
            sync();
        }
    }
    const double mib = double(bytes) / double(1 << 20);
    const double perFile = 1e6 / double(files.size());
    std::printf(
        "%-28s copy %8.3f s (%7.1f MiB/s, %6.1f us a file)   checked %8.3f s (%7.1f "
        "MiB/s, %6.1f us a file)   ratio %.3f\n",
        what, Median(plain), mib / Median(plain), Median(plain) * perFile, Median(checked),
        mib / Median(checked), Median(checked) * perFile, Median(checked) / Median(plain));
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t bigMiB = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const std::size_t smallCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 10000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    std::string bytes(bigMiB << 20, '\0');
    std::mt19937 random(7);
    std::generate(bytes.begin(), bytes.end(), [&] { return char(random()); });

    std::vector<double> big;
    std::vector<double> small;
    const std::size_t pieces = std::min(smallCount, bytes.size() / kSmallFileSize);
    for (int round = 0; round < rounds; ++round) {
        big.push_back(Seconds([&] { win::HashOf(bytes); }));
        small.push_back(Seconds([&] {
            for (std::size_t i = 0; i < pieces; ++i) {
                win::HashOf(std::string_view(bytes).substr(i * kSmallFileSize, kSmallFileSize));
            }
        }));
    }
    std::printf("SHA-256 in memory            %7.1f MiB/s on %zu MiB, %5.2f us a 4 KiB piece\n",
                double(bigMiB) / Median(big), bigMiB, Median(small) * 1e6 / double(pieces));

    std::string pattern = (fs::temp_directory_path() / "bench-hash-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path work = pattern;
    fs::create_directories(work / "big");
    fs::create_directories(work / "small");
    WriteFile(work / "big" / "big.bin", bytes);
    std::vector<fs::path> smallFiles;
    for (std::size_t i = 0; i < smallCount; ++i) {
        smallFiles.push_back(work / "small" / ("file" + std::to_string(i) + ".dat"));
        WriteFile(smallFiles.back(), bytes.substr((i % pieces) * kSmallFileSize, kSmallFileSize));
    }
    char title[64];
    std::snprintf(title, sizeof title, "one file of %zu MiB", bigMiB);
    CompareCopies(title, {work / "big" / "big.bin"}, bytes.size(), work, rounds);
    std::snprintf(title, sizeof title, "%zu files of 4 KiB", smallCount);
    CompareCopies(title, smallFiles, smallCount * kSmallFileSize, work, rounds);
    fs::remove_all(work);
    return 0;
}
