// `compress`: the example delivery and trees of awkward files come out in SZDD form under their
// own names, expanding to the originals through our decoder and msexpand, with their times;
// the rest of a delivery is copied as it is; failures are clear and leave no partial file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/settings_findings.h"
#include "platform/kernel/szdd.h"
#include "tests/support/private_mounts.h"
#include "tests/unit/tool/tool_test_support.h"
#include "tool/check.h"
#include "tool/compress_tree.h"

namespace {
using namespace tooltest;
namespace fs = std::filesystem;

CompressResult Compress(const std::string& source, const std::string& target,
                        bool updateIni = false, bool verbose = false) {
    return CompressTree({source, target, updateIni, verbose}, [](const CompressProgress&) {});
}

// Regular files below a folder by relative path.
std::map<std::string, Bytes> Files(const fs::path& root) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).generic_string()] =
                lztest::ReadBytes(entry.path().string());
        }
    }
    return files;
}

Bytes Expanded(const Bytes& compressed) {
    Bytes out;
    EXPECT_EQ(win::szdd::Expand(compressed, out), win::szdd::Result::Ok);
    return out;
}

// The delivery of the shipped program: the one file, autorun.sh and the licences beside the two
// files and the source folder.
TEST(ToolCompress, DeliveryCompressesTheSourceFolderAndCopiesTheRest) {
    TempDir dir;
    CopyExample(dir / "plain");
    WriteText(dir / "plain/Setup", "the program, copied as it is");
    WriteText(dir / "plain/autorun.sh", "#!/bin/sh\nexec \"$(dirname \"$0\")/Setup\"\n");
    WriteText(dir / "plain/LICENSES.txt", "the licences of what is inside");
    chmod((dir / "plain/Setup").c_str(), 0755);
    chmod((dir / "plain/autorun.sh").c_str(), 0755);
    chmod((dir / "plain/SETUP.INI").c_str(), 0640);
    CompressProgress last;
    const CompressResult result = CompressTree({dir / "plain", dir / "packed", true},
                                               [&](const CompressProgress& p) { last = p; });
    ASSERT_TRUE(result.errors.empty()) << Join(result.errors, "\n");
    EXPECT_EQ(last.nFilesDone, last.nFiles);
    EXPECT_EQ(last.nBytesDone, last.nBytes);

    const auto plain = Files(dir / "plain");
    const auto packed = Files(dir / "packed");
    ASSERT_EQ(packed.size(), plain.size());
    std::uint64_t expanded = 0;
    for (const auto& [name, bytes] : plain) {
        SCOPED_TRACE(name);
        ASSERT_EQ(packed.count(name), 1u) << "missing under its own name";
        const Bytes& out = packed.at(name);
        const bool installed = name.starts_with("Code/") && !name.starts_with("Code/.build/");
        if (installed) {
            EXPECT_TRUE(Expanded(out) == bytes);
            expanded += bytes.size();
            EXPECT_EQ(fs::last_write_time(dir / ("packed/" + name)),
                      fs::last_write_time(dir / ("plain/" + name)));
        } else if (name != "SETUP.INI") {
            EXPECT_TRUE(out == bytes) << "copied as it is";
        }
    }
    EXPECT_EQ(result.nExpandedBytes, expanded);
    EXPECT_EQ(result.nCompressed, 13u);
    EXPECT_EQ(last.nFiles, plain.size());

    // Settings 5 and 6 changed and nothing else; the result checks clean.
    std::vector<std::string> ini = ExampleLines("SETUP.INI");
    ini[5] = std::to_string(expanded);
    ini[6] = "COMPRESSED";
    EXPECT_EQ(ReadText(dir / "packed/SETUP.INI"), Join(ini));
    EXPECT_EQ(fs::status(dir / "packed/SETUP.INI").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir / "packed/Setup").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(dir / "packed/autorun.sh").permissions(), fs::perms(0755));
    ExpectOnlyNotes(CheckDelivery(dir / "packed"));
}

// Every short length (which mscompress gets wrong), names that Setup installs, a link.
TEST(ToolCompress, PlainTreeOfShortFilesRoundTripsThroughMsExpand) {
    TempDir dir;
    fs::create_directories(dir / "tree/sub/.dot-folder");
    std::map<std::string, Bytes> written;
    for (std::size_t size = 0; size <= 20; ++size) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = std::uint8_t(i * 37 + size);
        const std::string name = (size % 2 ? "sub/" : "") + std::to_string(size) + ".bin";
        lztest::WriteBytes(dir / ("tree/" + name), bytes);
        written[name] = bytes;
    }
    WriteText(dir / "tree/.dot-file", "dot\n");
    written[".dot-file"] = lztest::ToBytes("dot\n");
    WriteText(dir / "tree/sub/.dot-folder/kept", "as it is");
    chmod((dir / "tree/sub/5.bin").c_str(), 0500);
    fs::create_symlink("4.bin", dir / "tree/link-to-a-file");
    written["link-to-a-file"] = written["4.bin"];

    const CompressResult result = Compress(dir / "tree", dir / "new/out");
    ASSERT_TRUE(result.errors.empty()) << Join(result.errors, "\n");
    fs::rename(dir / "new/out", dir / "out");
    EXPECT_EQ(result.nCompressed, written.size());
    for (const auto& [name, bytes] : written) {
        SCOPED_TRACE(name);
        const std::string path = dir / ("out/" + name);
        EXPECT_TRUE(Expanded(lztest::ReadBytes(path)) == bytes);
        EXPECT_TRUE(lztest::MsExpand(path) == bytes);
    }
    EXPECT_FALSE(fs::is_symlink(dir / "out/link-to-a-file")) << "followed, as Setup does";
    EXPECT_EQ(ReadText(dir / "out/sub/.dot-folder/kept"), "as it is");
    EXPECT_EQ(fs::status(dir / "out/sub/5.bin").permissions(), fs::perms(0500));
    EXPECT_TRUE(lztest::TempFilesIn(dir / "out").empty());
}

// Bytes without repetition, which SZDD cannot shorten: each costs a ninth more.
Bytes Noise(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = std::uint8_t(state >> 24);
    }
    return bytes;
}

// A file that compressing makes larger is named in a note with --verbose, by its path below
// SOURCE as given: one without repetition, and one so short that the header outweighs what it
// saves; without it one note counts them all. When the whole delivery grows, a note says so too.
TEST(ToolCompress, FilesThatGrowAreNamed) {
    TempDir dir;
    CopyExample(dir / "book");
    lztest::WriteBytes(dir / "book/Code/noise.bin", Noise(3000));
    fs::create_directories(dir / "tree");
    lztest::WriteBytes(dir / "tree/noise.bin", Noise(3000));
    WriteText(dir / "tree/short.txt", std::string(200, 'a'));
    struct Case {
        std::string source;
        std::string target;
        std::map<std::string, std::uint64_t> grown;  // relative path -> original size
        bool wholeGrows;
    };
    const Case cases[] = {
        {dir / "book",
         dir / "book-z",
         {{"Code/examples/hello.sm", 89}, {"Code/noise.bin", 3000}},
         false},
        {dir / "tree/", dir / "tree-z", {{"noise.bin", 3000}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const CompressResult quiet = Compress(c.source, c.target + "-quiet");
        ASSERT_TRUE(quiet.errors.empty()) << Join(quiet.errors, "\n");
        std::uint64_t more = 0;
        for (const GrownFile& file : quiet.grown) {
            more += file.nCompressedBytes - file.nOriginalBytes;
        }
        const std::size_t n = c.grown.size();
        const std::string summary = std::to_string(n) + (n == 1 ? " file takes " : " files take ") +
                                    std::to_string(more) +
                                    " bytes more compressed than as they were (--verbose "
                                    "names " +
                                    (n == 1 ? "it" : "them") + ")";
        EXPECT_EQ(std::count(quiet.notes.begin(), quiet.notes.end(), summary), 1)
            << Join(quiet.notes, "\n");
        EXPECT_EQ(std::count_if(quiet.notes.begin(), quiet.notes.end(),
                                [](const std::string& note) {
                                    return note.find(": compressed it takes") != std::string::npos;
                                }),
                  0)
            << Join(quiet.notes, "\n");

        const CompressResult result = Compress(c.source, c.target, false, true);
        ASSERT_TRUE(result.errors.empty()) << Join(result.errors, "\n");
        std::map<std::string, std::uint64_t> grown;
        for (const GrownFile& file : result.grown) {
            const std::string relative = file.strPath.substr(c.source.find_last_not_of('/') + 2);
            EXPECT_EQ(file.strPath,
                      c.source.substr(0, c.source.find_last_not_of('/') + 1) + "/" + relative);
            grown[relative] = file.nOriginalBytes;
            const std::uint64_t written = fs::file_size(c.target + "/" + relative);
            EXPECT_EQ(file.nCompressedBytes, written);
            const std::string note =
                file.strPath + ": compressed it takes " + std::to_string(written) + " bytes, " +
                std::to_string(written - file.nOriginalBytes) + " more than the " +
                std::to_string(file.nOriginalBytes) + " of the original";
            EXPECT_EQ(std::count(result.notes.begin(), result.notes.end(), note), 1)
                << Join(result.notes, "\n");
        }
        EXPECT_EQ(grown, c.grown);
        const bool wholeNoted = std::any_of(
            result.notes.begin(), result.notes.end(),
            [](const std::string& n) { return n.starts_with("the compressed files take"); });
        EXPECT_EQ(wholeNoted, c.wholeGrows) << Join(result.notes, "\n");
    }
}

// Beside the source folder links are made again (a library's links in a dot-folder); the source
// folder reached through a link is compressed, and so is what links below it point to.
TEST(ToolCompress, LinksBesideTheSourceFolderStayLinks) {
    TempDir dir;
    CopyExample(dir / "elsewhere");
    fs::create_directories(dir / "plain/.setup/lib");
    fs::copy_file(dir / "elsewhere/SETUP.INI", dir / "plain/SETUP.INI");
    fs::copy_file(dir / "elsewhere/SETUP.TXT", dir / "plain/SETUP.TXT");
    fs::create_directory_symlink(dir / "elsewhere/Code", dir / "plain/Code");
    WriteText(dir / "plain/.setup/lib/libbook.so.1.2", "library");
    fs::create_symlink("libbook.so.1.2", dir / "plain/.setup/lib/libbook.so.1");
    fs::create_symlink("gone", dir / "plain/dangling");
    fs::create_symlink("../README.TXT", dir / "elsewhere/Code/src/readme-link");

    const CompressResult result = Compress(dir / "plain", dir / "packed", true);
    ASSERT_TRUE(result.errors.empty()) << Join(result.errors, "\n");
    EXPECT_EQ(fs::read_symlink(dir / "packed/.setup/lib/libbook.so.1"), "libbook.so.1.2");
    EXPECT_EQ(fs::read_symlink(dir / "packed/dangling"), "gone");
    EXPECT_FALSE(fs::is_symlink(dir / "packed/Code"));
    EXPECT_EQ(result.nCompressed, 14u);
    ExpectOnlyNotes(CheckDelivery(dir / "packed"));
}

TEST(ToolCompress, RefusesWhatWouldBeWrong) {
    TempDir dir;
    CopyExample(dir / "plain");
    fs::create_directory(dir / "full");
    WriteText(dir / "full/something", "x");
    fs::create_directories(dir / "settings-a-link-to-nothing");
    fs::create_symlink("nowhere", dir / "settings-a-link-to-nothing/SETUP.INI");
    fs::create_directories(dir / "settings-a-folder/setup.ini");
    struct Case {
        const char* name;
        std::string source, target;
        bool updateIni;
        bool usage;
        const char* message;
    };
    const Case cases[] = {
        {"missing-source", dir / "none", dir / "a", false, false, "not a folder"},
        {"target-not-empty", dir / "plain", dir / "full", false, false, "not an empty folder"},
        {"target-inside-source", dir / "plain", dir / "plain/Code/out", false, true,
         "must lie outside"},
        {"update-without-settings", dir / "plain/Code", dir / "b", true, true,
         "holds no SETUP.INI"},
        {"settings-a-link-to-nothing", dir / "settings-a-link-to-nothing", dir / "c", false, false,
         "SETUP.INI: is there but cannot be read"},
        {"settings-a-folder", dir / "settings-a-folder", dir / "d", false, false,
         "setup.ini: is there but cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompressResult result = Compress(c.source, c.target, c.updateIni);
        ASSERT_EQ(result.errors.size(), 1u) << Join(result.errors, "\n");
        EXPECT_NE(result.errors[0].find(c.message), std::string::npos) << result.errors[0];
        EXPECT_EQ(result.bUsageError, c.usage);
    }
    EXPECT_FALSE(fs::exists(dir / "plain/Code/out"));
}

// The dot-folder rule is for folders inside the source folder, not for the source folder.
TEST(ToolCompress, SourceFolderNamedWithADotIsCompressed) {
    TempDir dir;
    CopyExample(dir / "plain");
    fs::rename(dir / "plain/Code", dir / "plain/.code");
    std::vector<std::string> ini = ExampleLines("SETUP.INI");
    ini[0] = ".code";
    WriteText(dir / "plain/SETUP.INI", Join(ini));
    const CompressResult result = Compress(dir / "plain", dir / "packed");
    ASSERT_TRUE(result.errors.empty()) << Join(result.errors, "\n");
    EXPECT_EQ(result.nCompressed, 13u);
    EXPECT_TRUE(win::szdd::HasMagic(lztest::ReadBytes(dir / "packed/.code/README.TXT")));
    EXPECT_FALSE(win::szdd::HasMagic(lztest::ReadBytes(dir / "packed/.code/.build/build.log")));
}

TEST(ToolCompress, AlreadyCompressedDeliveryIsRefused) {
    TempDir dir;
    CopyExample(dir / "plain");
    ASSERT_TRUE(Compress(dir / "plain", dir / "once", true).errors.empty());
    const CompressResult again = Compress(dir / "once", dir / "twice");
    ASSERT_EQ(again.errors.size(), 1u);
    EXPECT_NE(again.errors[0].find("compressed already"), std::string::npos);
}

// A file left out does not leave the written ones under a SETUP.INI that says UNCOMPRESSED.
TEST(ToolCompress, SettingsAreUpdatedAfterAFileIsLeftOut) {
    TempDir dir;
    CopyExample(dir / "plain");
    fs::create_symlink("nowhere", dir / "plain/Code/gone");
    const CompressResult result = Compress(dir / "plain", dir / "packed", true);
    ASSERT_EQ(result.errors.size(), 1u) << Join(result.errors, "\n");
    EXPECT_NE(result.errors[0].find("gone: a link whose target is missing"), std::string::npos);
    std::vector<std::string> ini = ExampleLines("SETUP.INI");
    ini[5] = std::to_string(std::max<std::uint64_t>(result.nExpandedBytes, kSmallestTotalSize));
    ini[6] = "COMPRESSED";
    EXPECT_EQ(ReadText(dir / "packed/SETUP.INI"), Join(ini));
    EXPECT_TRUE(win::szdd::HasMagic(lztest::ReadBytes(dir / "packed/Code/README.TXT")));
}

// Setting 5 is at least the settings check's smallest value: the program writes 60000 for a
// delivery whose installed files expand to less, and the expanded size itself from there on.
// Only the files below the source folder count; the program beside them is copied unmeasured.
TEST(ToolCompress, UpdateIniWritesAtLeastTheSmallestSize) {
    const struct {
        std::vector<std::size_t> fileSizes;  // below the source folder
        const char* setting5;
    } cases[] = {
        {{1}, "60000"},
        {{30000, 29999}, "60000"},
        {{60000}, "60000"},
        {{30000, 30001}, "60001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting5);
        TempDir dir;
        CopyExample(dir / "plain");
        fs::remove_all(dir / "plain/Code");
        fs::create_directory(dir / "plain/Code");
        for (std::size_t i = 0; i < c.fileSizes.size(); ++i) {
            WriteText(dir / ("plain/Code/part" + std::to_string(i) + ".txt"),
                      std::string(c.fileSizes[i], 'x'));
        }
        WriteText(dir / "plain/Setup", std::string(20000, 'p'));
        std::string out;
        ASSERT_EQ(
            RunTool("compress '" + dir / "plain" + "' '" + dir / "packed" + "' --update-ini", &out),
            0)
            << out;
        std::vector<std::string> ini = ExampleLines("SETUP.INI");
        ini[5] = c.setting5;
        ini[6] = "COMPRESSED";
        EXPECT_EQ(ReadText(dir / "packed/SETUP.INI"), Join(ini));
        ExpectOnlyNotes(CheckDelivery(dir / "packed"));
    }
}

// Setting 5 takes at most the settings check's largest value: files that expand to more leave
// SETUP.INI as it was, with an error, so that the run fails.
TEST(ToolCompress, SizeAboveTheLargestSettingLeavesTheSettingsAlone) {
    TempDir dir;
    CopyExample(dir.path());
    const std::string before = ReadText(dir / "SETUP.INI");
    CompressResult above;
    UpdateDeliverySettings(dir.path(), std::uint64_t(kLargestTotalSize) + 1, above);
    ASSERT_EQ(above.errors.size(), 1u) << Join(above.errors, "\n");
    EXPECT_NE(above.errors[0].find("more than the 620000000"), std::string::npos);
    EXPECT_EQ(ReadText(dir / "SETUP.INI"), before);

    CompressResult largest;
    UpdateDeliverySettings(dir.path(), std::uint64_t(kLargestTotalSize), largest);
    EXPECT_TRUE(largest.errors.empty()) << Join(largest.errors, "\n");
    std::vector<std::string> ini = ExampleLines("SETUP.INI");
    ini[5] = std::to_string(kLargestTotalSize);
    ini[6] = "COMPRESSED";
    EXPECT_EQ(ReadText(dir / "SETUP.INI"), Join(ini));
}

// The result for a tree of a readable file and one that cannot be read: 0 when the run names
// the second, writes the first and leaves nothing under the second's name.
int CompressWithUnreadableFile(const TempDir& dir) {
    const CompressResult result = Compress(dir / "tree", dir / "out");
    return result.errors.size() == 1 &&
                   result.errors[0].find("b.txt: cannot be read") != std::string::npos &&
                   fs::exists(dir / "out/a.txt") && !fs::exists(dir / "out/b.txt")
               ? 0
               : 1;
}

// Without root a file without read permission; root reads every file, so there the file is
// made one whose read fails: the reading process's own memory at offset 0, bound over it in a
// private mount namespace.
TEST(ToolCompress, UnreadableFileIsNamedAndTheRestWritten) {
    TempDir dir;
    fs::create_directory(dir / "tree");
    WriteText(dir / "tree/a.txt", "readable");
    WriteText(dir / "tree/b.txt", "not readable");
    if (geteuid() != 0) {
        chmod((dir / "tree/b.txt").c_str(), 0);
        EXPECT_EQ(CompressWithUnreadableFile(dir), 0);
        return;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!EnterPrivateMounts() ||
            mount("/proc/self/mem", (dir / "tree/b.txt").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _exit(lztest::kUnavailable);
        }
        _exit(CompressWithUnreadableFile(dir));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == lztest::kUnavailable) {
        GTEST_SKIP() << "no private mount namespace";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ToolCompress, FullDiskStopsWithAClearErrorAndNoPartialFile) {
    TempDir dir;
    fs::create_directory(dir / "tree");
    lztest::WriteBytes(dir / "tree/big.bin", lztest::RandomBytes(600'000, 1));
    fs::create_directory(dir / "disk");
    const std::string target = dir / "disk/out";
    const int status = lztest::RunInFullTmpfs(dir / "disk", "", [&] {
        const CompressResult result = Compress(dir / "tree", target);
        const std::string all = Join(result.errors, "\n");
        const bool full = all.find("the disk is full") != std::string::npos &&
                          all.find("stopped: the disk is full, so nothing was left in TARGET") !=
                              std::string::npos;
        // No TARGET, and nothing of the run beside it.
        bool clean = !fs::exists(target);
        for (const auto& entry : fs::directory_iterator(dir / "disk")) {
            clean = clean && entry.path().filename().string().find("out") == std::string::npos;
        }
        return full && clean && !result.bWritten ? 0 : 1;
    });
    if (status == lztest::kUnavailable) {
        GTEST_SKIP() << "no tmpfs could be mounted";
    }
    EXPECT_EQ(status, 0);
}

}  // namespace
