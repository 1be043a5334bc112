// Wall time of CopyFile against `cp -a` on the same data in the same run: one big file, and
// many small files in one folder (listed and copied as the tree copy does). The data is made
// in a temporary folder at run time and removed at the end.
//
//   bench_copy [big file MiB = 512] [small files = 10000] [rounds = 3] [files per folder]
//
// The small files lie in one folder unless a number of files per folder is given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

#include "platform/kernel/files.h"
#include "platform/kernel/find.h"
#include "tests/support/drive_z.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSmallFileSize = 4096;

void WriteFile(const fs::path& path, const std::vector<char>& chunk, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t done = 0; fd >= 0 && done < size;) {
        const std::size_t n = std::min(chunk.size(), size - done);
        if (write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) {
            std::perror("write");
            std::exit(2);
        }
        done += n;
    }
    if (fd < 0 || close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

bool RunCp(const fs::path& from, const fs::path& to) {
    const std::string source = from.string();
    const std::string target = to.string();
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>("-a"),
                    const_cast<char*>(source.c_str()), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The tree copy's way through a folder: list it, make the target folder, copy each file and
// each subfolder.
bool CopyFolder(const fs::path& from, const fs::path& to) {
    const std::string target = OnDriveZ(to);
    win::CreateDirectory(target.c_str(), nullptr);
    win::WIN32_FIND_DATA data;
    const std::string pattern = OnDriveZ(from) + "\\*.*";
    win::HANDLE search = win::FindFirstFile(pattern.c_str(), &data);
    if (search == win::INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::string source = OnDriveZ(from);
    bool ok = true;
    do {
        if ((data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ok &= win::CopyFile((source + "\\" + data.cFileName).c_str(),
                                (target + "\\" + data.cFileName).c_str(), win::FALSE) != 0;
        } else if (data.cFileName[0] != '.') {
            ok &= CopyFolder(from / data.cFileName, to / data.cFileName);
        }
    } while (win::FindNextFile(search, &data));
    win::FindClose(search);
    return ok;
}

double Seconds(const std::function<bool()>& run) {
    sync();  // the previous round's write-back does not count against this one
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
        std::fprintf(stderr, "a copy failed\n");
        std::exit(2);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the two copies into fresh targets, round after round; prints the median times and
// their ratio.
void Compare(const char* what, const fs::path& source, const fs::path& work, int rounds,
             double goal, const std::function<bool(const fs::path&, const fs::path&)>& ours) {
    std::vector<double> cp;
    std::vector<double> copyFile;
    for (int round = 0; round < rounds; ++round) {
        const fs::path cpTarget = work / "cp-target";
        const fs::path ourTarget = work / "our-target";
        // Each goes first in every other round, so neither always finds the cache warmer.
        if (round % 2 == 0) {
            cp.push_back(Seconds([&] { return RunCp(source, cpTarget); }));
        }
        copyFile.push_back(Seconds([&] { return ours(source, ourTarget); }));
        if (round % 2 == 1) {
            cp.push_back(Seconds([&] { return RunCp(source, cpTarget); }));
        }
        fs::remove_all(cpTarget);
        fs::remove_all(ourTarget);
    }
    const double ratio = Median(copyFile) / Median(cp);
    std::printf("%-38s cp -a %8.3f s   CopyFile %8.3f s   ratio %.2f (goal <= %.2f: %s)\n", what,
                Median(cp), Median(copyFile), ratio, goal, ratio <= goal ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t bigMiB = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
    const std::size_t smallCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 10000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::size_t perFolder =
        argc > 4 ? std::max<std::size_t>(1, std::strtoul(argv[4], nullptr, 10)) : 0;

    std::string pattern = (fs::temp_directory_path() / "bench-copy-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path work = pattern;
    std::vector<char> chunk(1 << 20);
    std::mt19937 random(7);
    std::generate(chunk.begin(), chunk.end(), [&] { return static_cast<char>(random()); });

    fs::create_directories(work / "big");
    WriteFile(work / "big" / "big.bin", chunk, bigMiB << 20);
    fs::create_directories(work / "small");
    for (std::size_t i = 0; i < smallCount; ++i) {
        fs::path folder = work / "small";
        if (perFolder != 0) {
            folder /= "folder" + std::to_string(i / perFolder);
            fs::create_directories(folder);
        }
        chunk[0] = static_cast<char>(i);  // no two files alike
        WriteFile(folder / ("file" + std::to_string(i) + ".dat"), chunk, kSmallFileSize);
    }

    char title[64];
    std::snprintf(title, sizeof title, "one file of %zu MiB", bigMiB);
    Compare(title, work / "big" / "big.bin", work, rounds, 1.1,
            [](const auto& from, const auto& to) {
                return win::CopyFile(OnDriveZ(from).c_str(), OnDriveZ(to).c_str(), win::FALSE) != 0;
            });
    if (perFolder != 0) {
        std::snprintf(title, sizeof title, "%zu files of 4 KiB, %zu a folder", smallCount,
                      perFolder);
    } else {
        std::snprintf(title, sizeof title, "%zu files of 4 KiB", smallCount);
    }
    Compare(title, work / "small", work, rounds, 1.3, CopyFolder);
    fs::remove_all(work);
    return 0;
}
