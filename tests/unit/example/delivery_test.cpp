// The example delivery as Setup reads it: two well-formed configuration files whose settings
// fit the tree beside them, and a compressed twin that expands to exactly the plain files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/szdd.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = EXAMPLE_SOURCE_DIR;
const fs::path kPlain = EXAMPLE_PLAIN_DIR;
const fs::path kCompressed = EXAMPLE_COMPRESSED_DIR;

// The lines of a file that ends every line in CR LF and has no blank or comment line (which
// the first test makes sure of): then they are exactly the lines that Setup reads.
std::vector<std::string> Lines(const fs::path& path) {
    const std::string text = ReadWholeFile(path);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// What Setup reads of a file: at most 8192 bytes, lines of at most 1023 characters.
constexpr std::size_t kConfigReadLimit = 8192;
constexpr std::size_t kConfigLineLimit = 1023;

// Files relative to the root, and their contents, as the copy installs them: folders whose
// name begins with a dot are left out.
std::map<std::string, std::string> InstalledFiles(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        if (it->is_directory() && it->path().filename().string().starts_with(".")) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            files[fs::relative(it->path(), root).generic_string()] = ReadWholeFile(it->path());
        }
    }
    return files;
}

std::uintmax_t TotalSize(const std::map<std::string, std::string>& files) {
    std::uintmax_t total = 0;
    for (const auto& [name, content] : files) {
        total += content.size();
    }
    return total;
}

TEST(ExampleDelivery, ConfigurationFilesAreStrictlyFormed) {
    const std::pair<const char*, std::size_t> files[] = {{"SETUP.INI", 7}, {"SETUP.TXT", 27}};
    for (const auto& [name, count] : files) {
        SCOPED_TRACE(name);
        const std::string text = ReadWholeFile(kSource / name);
        EXPECT_LE(text.size(), kConfigReadLimit);
        // Every line ends in CR LF, none is blank or a comment, so the file's lines are the
        // table's lines one for one.
        ASSERT_TRUE(text.ends_with("\r\n"));
        std::size_t lines = 0;
        for (const std::string& line : Lines(kSource / name)) {
            EXPECT_FALSE(line.empty() || line[0] == ';') << "line " << lines;
            EXPECT_LE(line.size(), kConfigLineLimit);
            for (unsigned char c : line) {  // also no lone CR or LF inside a line
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "line " << lines << ": " << line;
            }
            ++lines;
        }
        EXPECT_EQ(lines, count);
    }
}

TEST(ExampleDelivery, SettingsFitTheTree) {
    const std::vector<std::string> ini = Lines(kSource / "SETUP.INI");
    ASSERT_EQ(ini.size(), 7u);
    EXPECT_EQ(ini[0], "Code");
    EXPECT_TRUE(fs::is_directory(kSource / ini[0]));
    EXPECT_TRUE(ini[1].starts_with("C:\\") && ini[1].size() > 3) << ini[1];
    EXPECT_EQ(ini[1].find_first_of(":*?", 3), std::string::npos) << ini[1];
    EXPECT_EQ(ini[3], "Desktop");
    EXPECT_FALSE(ini[4].empty());
    EXPECT_EQ(ini[4].find_first_of("\\/:*?\"<>|"), std::string::npos) << ini[4];
    EXPECT_EQ(ini[6], "UNCOMPRESSED");

    ASSERT_EQ(ini[5].find_first_not_of("0123456789"), std::string::npos) << ini[5];
    const std::uintmax_t declared = std::stoull(ini[5]);
    const std::uintmax_t real = TotalSize(InstalledFiles(kSource / ini[0]));
    EXPECT_GE(real, 60000u);
    EXPECT_GE(declared, real);
    EXPECT_LE(declared, real + real / 10) << "line 5 has drifted far above the real total";
}

TEST(ExampleDelivery, FormatLinesHoldExactlyOneString) {
    const std::vector<std::string> txt = Lines(kSource / "SETUP.TXT");
    ASSERT_EQ(txt.size(), 27u);
    for (std::size_t line : {18u, 20u}) {
        const std::string& format = txt[line];
        const std::size_t at = format.find('%');
        EXPECT_EQ(format.substr(at, 2), "%s") << format;
        EXPECT_EQ(format.find('%', at + 1), std::string::npos) << format;
    }
}

TEST(ExampleDelivery, TreeShowsSubfoldersAndTheDotFolderRule) {
    const fs::path code = kSource / "Code";
    EXPECT_TRUE(fs::is_directory(code / "src" / "vm"));
    EXPECT_FALSE(fs::is_empty(code / ".build"));
    for (const auto& [name, content] : InstalledFiles(code)) {
        EXPECT_FALSE(name.starts_with(".build")) << name;
    }
}

TEST(ExampleDelivery, PlainCopyInTheBuildTreeIsTheExample) {
    for (const char* name : {"SETUP.INI", "SETUP.TXT"}) {
        EXPECT_EQ(ReadWholeFile(kPlain / name), ReadWholeFile(kSource / name)) << name;
    }
    EXPECT_EQ(InstalledFiles(kPlain / "Code"), InstalledFiles(kSource / "Code"));
    EXPECT_TRUE(fs::is_directory(kPlain / "Code" / ".build"));
}

TEST(ExampleDelivery, CompressedTwinExpandsToThePlainFiles) {
    const auto plain = InstalledFiles(kSource / "Code");
    const auto packed = InstalledFiles(kCompressed / "Code");
    ASSERT_EQ(packed.size(), plain.size());
    for (const auto& [name, content] : plain) {
        SCOPED_TRACE(name);
        const auto it = packed.find(name);
        ASSERT_NE(it, packed.end()) << "missing under its own name";
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(it->second.data()), it->second.size());
        ASSERT_TRUE(win::szdd::HasMagic(bytes));
        std::vector<std::uint8_t> out;
        ASSERT_EQ(win::szdd::Expand(bytes, out), win::szdd::Result::Ok);
        EXPECT_EQ(std::string(out.begin(), out.end()), content);
    }
    EXPECT_TRUE(fs::is_directory(kCompressed / "Code" / ".build"));
}

// The tool that made the twin set line 5 to the expanded size and line 6 to COMPRESSED.
TEST(ExampleDelivery, CompressedTwinSaysSoInLinesFiveAndSix) {
    std::vector<std::string> plain = Lines(kSource / "SETUP.INI");
    const std::vector<std::string> twin = Lines(kCompressed / "SETUP.INI");
    ASSERT_EQ(plain.size(), 7u);
    plain[5] = std::to_string(TotalSize(InstalledFiles(kSource / "Code")));
    plain[6] = "COMPRESSED";
    EXPECT_EQ(twin, plain);
    EXPECT_EQ(ReadWholeFile(kCompressed / "SETUP.TXT"), ReadWholeFile(kSource / "SETUP.TXT"));
}

}  // namespace
