// The limit program on a tiny tree in each of its modes: the copy holds the source's bytes
// (expanded for SZDD), the mode the engine gives an installed file and the source's time, and
// a dot-folder stays behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/mscompress.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct Mode {
    const char* name;
    const char* options;
    bool compressed;      // the sources are in SZDD form
    bool olderCopyThere;  // the target holds an older copy of every file already
};

// The case's name stands for it in the test's name.
void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

struct SourceFile {
    const char* path;
    std::size_t size;
    mode_t mode;
};

const SourceFile kFiles[] = {
    {"empty.txt", 0, 0644},
    {"readme.txt", 5000, 0644},
    {"Bin/tool.sh", 70000, 0755},
    {"Bin/Deep/data.bin", 4096, 0600},
};

class LimitTest : public testing::TestWithParam<Mode> {};

TEST_P(LimitTest, CopiesBytesModeAndTime) {
    const Mode& mode = GetParam();
    ScratchFolder scratch("bench-limit");
    const fs::path source = scratch / "source";
    const fs::path target = scratch / "target";
    const mode_t mask = umask(0);
    umask(mask);
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        const fs::path path = source / kFiles[i].path;
        fs::create_directories(path.parent_path());
        // Lines of text, so that the compressed form holds matches as well as literals.
        std::string bytes;
        while (bytes.size() < kFiles[i].size) {
            bytes += "line " + std::to_string(bytes.size()) + " of " + kFiles[i].path + "\n";
        }
        bytes.resize(kFiles[i].size);
        plain.push_back(bytes);
        WriteWholeFile(path, plain.back());
        if (mode.compressed) {
            MscompressInPlace(path);
        }
        ASSERT_EQ(chmod(path.c_str(), kFiles[i].mode), 0);
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + long(i), 250}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        if (mode.olderCopyThere) {
            fs::create_directories((target / kFiles[i].path).parent_path());
            WriteWholeFile(target / kFiles[i].path, "an older copy");
        }
    }
    WriteWholeFile(source / ".hidden" / "skipped.txt", "not copied");

    const std::string command = std::string("'") + LIMIT_PROGRAM + "' " + mode.options + " '" +
                                source.string() + "' '" + target.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        const fs::path copy = target / kFiles[i].path;
        SCOPED_TRACE(copy.string());
        EXPECT_EQ(ReadWholeFile(copy), plain[i]);
        struct stat st;
        ASSERT_EQ(lstat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, (0666 | (kFiles[i].mode & 0111)) & ~mask);
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000 + long(i));
        EXPECT_EQ(st.st_mtim.tv_nsec, 250);
    }
    EXPECT_FALSE(fs::exists(target / ".hidden"));
    // Nothing but the copies: no temporary name is left beside a replaced file.
    std::size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        entries += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(entries, std::size(kFiles));
}

INSTANTIATE_TEST_SUITE_P(Modes, LimitTest,
                         testing::Values(Mode{"Plain", "", false, false},
                                         Mode{"OverOlderCopy", "", false, true},
                                         Mode{"InPlace", "--in-place", false, true},
                                         Mode{"Szdd", "--szdd", true, false},
                                         Mode{"Threads", "--threads 3", false, false},
                                         Mode{"ThreadsOverOlderCopy", "--threads 4", false, true},
                                         Mode{"ThreadsSzdd", "--szdd --threads 2", true, false},
                                         Mode{"Replayed",
                                              "--replay lstat-target,stat-folder,"
                                              "getcwd,stat-source,open-by-path,fstat",
                                              false, false}),
                         [](const testing::TestParamInfo<Mode>& info) { return info.param.name; });

}  // namespace
