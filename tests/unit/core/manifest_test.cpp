/*
 * Sends entries through FormatManifest and ParseManifest and compares what comes back, then feeds
 * the parser damaged texts. A refused text has to give no manifest, a problem in words and the
 * number of the line at fault. The tests share SomeEntries, whose four files fix the line numbers
 * they expect.
 */
#include "core/manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Deliberately out of order, with a newline, a control character and a lone Latin-1 byte in the
// paths. The literal is split after \xa9 because the "e" that follows would be read as one more
// hex digit.
std::vector<ManifestEntry> SomeEntries() {
    return {
        {"src/vm/vm.c", 1234, win::HashOf("vm"), 0},
        {"README.TXT", 0, win::HashOf(""), 0},
        {"data/with space and \\ back\nslash\x01.txt", 5, win::HashOf("odd"), 0},
        {"Donn\xc3\xa9"
         "es/caf\xe9.txt",
         7, win::HashOf("latin"), 0},
    };
}

TEST(Manifest, ReadsBackWhatItWritesSortedByPath) {
    const std::string text = FormatManifest(SomeEntries());
    const ManifestParse parse = ParseManifest(text);
    ASSERT_TRUE(parse.manifest) << parse.strProblem;
    std::vector<std::string> paths;
    for (const ManifestEntry& entry : parse.manifest->entries) {
        paths.push_back(entry.strPath);
    }
    // The order is by byte value, capitals before small letters: D (0x44), R (0x52), d (0x64), s
    // (0x73).
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Donn\xc3\xa9"
                                        "es/caf\xe9.txt",
                                        "README.TXT", "data/with space and \\ back\nslash\x01.txt",
                                        "src/vm/vm.c"}));
    const ManifestEntry* vm = parse.manifest->Find("src/vm/vm.c");
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->nSize, 1234u);
    EXPECT_EQ(vm->hash, win::HashOf("vm"));
    EXPECT_EQ(vm->nLine, 5);  // after the first line and three paths that sort before it
    EXPECT_EQ(parse.manifest->Find("src/vm"), nullptr);
    EXPECT_EQ(parse.manifest->Find("SRC/VM/VM.C"), nullptr);  // names as the search gives them
    // One line a file: the odd characters are escaped.
    EXPECT_NE(text.find("data/with space and \\\\ back\\nslash\\x01.txt\n"), std::string::npos);
}

// No files still gives a text that parses, unlike the empty string, which FindsItselfDamaged
// expects to be refused.
TEST(Manifest, AnEmptyTreeIsAManifestToo) {
    const ManifestParse parse = ParseManifest(FormatManifest({}));
    ASSERT_TRUE(parse.manifest) << parse.strProblem;
    EXPECT_TRUE(parse.manifest->entries.empty());
}

// Any change to a manifest is found by its own checksum, wherever it is; and a manifest whose
// lines were rewritten with a checksum to match still has to be one.
TEST(Manifest, FindsItselfDamaged) {
    const std::string good = FormatManifest(SomeEntries());
    // Appends an end line whose checksum fits the body, so that the parser gets past the checksum
    // and has to object to the line itself.
    const auto resealed = [](std::string body) {
        return body + "end " + win::HashToHex(win::HashOf(body)) + "\n";
    };
    const std::string body = good.substr(0, good.rfind("end "));
    std::string flipped = good;
    flipped[good.find("1234")] = '9';
    std::string crlf;
    for (char c : good) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::string cut = good.substr(0, good.size() / 2);
    const int cutLine = int(std::count(cut.begin(), cut.end(), '\n')) + 1;
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const std::vector<Case> cases = {
        {"a size changed", flipped, 6},
        {"cut short", cut, cutLine},
        {"no end line", body, 5},
        {"empty", "", 0},
        {"line ends rewritten", crlf, 6},
        {"its checksum changed", body + "end " + std::string(64, '0') + "\n", 6},
        {"another first line", resealed("setup-manifest 2\n" + body.substr(body.find('\n') + 1)),
         1},
        {"a line of another form", resealed(body + "not a file\n"), 6},
        {"a size that is no number", resealed(body + std::string(64, 'a') + " 1x a.txt\n"), 6},
        {"an unknown escape", resealed(body + std::string(64, 'a') + " 1 z\\q.txt\n"), 6},
        {"a path twice", resealed(body + body.substr(body.rfind('\n', body.size() - 2) + 1)), 6},
        // First, where it sorts, so that only the empty path is wrong with it.
        {"an empty path",
         resealed(std::string("setup-manifest 1\n") + std::string(64, 'a') + " 0 \n" +
                  body.substr(body.find('\n') + 1)),
         2},
    };
    for (const Case& c : cases) {
        const ManifestParse parse = ParseManifest(c.text);
        EXPECT_FALSE(parse.manifest) << c.what;
        EXPECT_FALSE(parse.strProblem.empty()) << c.what;
        EXPECT_EQ(parse.nLine, c.line) << c.what << ": " << parse.strProblem;
    }
}

// An empty folder stands for the top of the tree and must not put a slash before the name.
TEST(Manifest, PathsJoinFoldersWithSlashes) {
    EXPECT_EQ(ManifestPath("", "a.txt"), "a.txt");
    EXPECT_EQ(ManifestPath("src/vm", "vm.c"), "src/vm/vm.c");
}

}  // namespace
