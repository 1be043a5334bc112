// The manifest through the tool: `seal` writes it for the bytes Setup writes, `compress` seals
// the compressed delivery, and `check` names every file that differs from it, and a damaged
// manifest, each exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/manifest.h"
#include "tests/unit/tool/tool_test_support.h"
#include "tool/check.h"
#include "tool/compress_tree.h"
#include "tool/seal.h"

namespace {
using namespace tooltest;
namespace fs = std::filesystem;

// Joined for failure messages, so that a wrong count shows what was reported instead.
std::string AllFindings(const std::vector<Finding>& findings) {
    std::string all;
    for (const Finding& finding : findings) {
        all += FormatFinding(finding) + "\n";
    }
    return all;
}

// The place is a fraction of the size: 0.5 of 100 bytes is index 50. It must stay below 1, and the
// file must not be empty, or at() throws. The flip changes one bit and leaves the size alone, so
// only a look at the contents can find it.
void FlipByte(const std::string& path, double where) {
    std::string bytes = ReadText(path);
    bytes.at(std::size_t(double(bytes.size()) * where)) ^= 0x20;
    WriteText(path, bytes);
}

// The example, sealed; in compressed form (setting 6 COMPRESSED) when asked.
void SealedExample(const TempDir& dir, bool compressed) {
    // The assertions below need a function that returns void, and a failed one leaves this helper
    // only: the calling test runs on.
    if (!compressed) {
        CopyExample(dir.path());
    } else {
        // Compression needs a source and a target apart from each other, so both start as
        // subfolders. The plain copy is then removed and the packed entries move up one level, so
        // that in either form the delivery is dir itself.
        CopyExample(dir / "plain");
        const CompressResult packed =
            CompressTree({dir / "plain", dir.path() + "/packed", true}, [](auto&) {});
        ASSERT_TRUE(packed.errors.empty());
        fs::remove_all(dir / "plain");
        for (const auto& entry : fs::directory_iterator(dir / "packed")) {
            fs::rename(entry.path(), dir / entry.path().filename().string());
        }
    }
    const SealResult sealed = SealDelivery(dir.path());
    ASSERT_TRUE(sealed.errors.empty()) << sealed.errors.front();
    // The example's own number of files. A file added to the example changes it, along with the
    // line numbers in kDamaged and the count that the seal command prints below.
    ASSERT_EQ(sealed.nFiles, 13u);
}

// The line of SETUP.SUM that lists a path.
int LineOf(const std::string& dir, const std::string& path) {
    // Paths in the manifest start below the source folder: "examples/fib.sm", without "Code/". The
    // entry points into the parsed manifest, so parse has to outlive it. A manifest that does not
    // parse and a path that is not listed both give -1.
    const ManifestParse parse = ParseManifest(ReadText(dir + "/SETUP.SUM"));
    const ManifestEntry* entry = parse.manifest ? parse.manifest->Find(path) : nullptr;
    return entry != nullptr ? entry->nLine : -1;
}

// The expected finding is given by file, line and a part of its message. The line is a function
// because it may have to be looked up in the manifest of the delivery just made.
struct DamagedDelivery {
    const char* name;
    bool compressed;
    std::function<void(const std::string& dir)> damage;
    std::string file;
    std::function<int(const std::string& dir)> line;
    const char* text;
};

int NoLine(const std::string&) {
    return 0;
}

// A changed, cut or added file is reported under its own name, with the manifest's line inside the
// message. A missing file has nothing to open, so its finding points at the line of SETUP.SUM that
// lists it. The line numbers written out here hold for the example's present set of files.
const DamagedDelivery kDamaged[] = {
    {"plain-file-with-a-flipped-byte", false,
     [](auto& d) { FlipByte(d + "/Code/README.TXT", 0.5); }, "Code/README.TXT", NoLine,
     "its bytes differ from line 3 of SETUP.SUM (damaged)"},
    {"compressed-file-with-a-flipped-byte", true,
     [](auto& d) { FlipByte(d + "/Code/data/primes.txt", 0.5); }, "Code/data/primes.txt", NoLine,
     "its expanded bytes differ from line 4 of SETUP.SUM (damaged)"},
    {"truncated-file", false, [](auto& d) { fs::resize_file(d + "/Code/src/main.c", 100); },
     "Code/src/main.c", NoLine,
     "holds 100 bytes where line 12 of SETUP.SUM says 1354 bytes (truncated)"},
    {"file-not-in-the-manifest", false,
     [](auto& d) { WriteText(d + "/Code/src/extra.c", "int extra;\n"); }, "Code/src/extra.c",
     NoLine, "not in SETUP.SUM"},
    {"file-missing-from-the-source-folder", true,
     [](auto& d) { fs::remove(d + "/Code/examples/fib.sm"); }, "SETUP.SUM",
     [](auto& d) { return LineOf(d, "examples/fib.sm"); },
     "'Code/examples/fib.sm' is missing from the source folder"},
    {"manifest-with-a-flipped-byte", false, [](auto& d) { FlipByte(d + "/SETUP.SUM", 0.3); },
     "SETUP.SUM", [](auto&) { return 15; }, "the manifest is damaged: its own checksum"},
    {"manifest-cut-short", true,
     [](auto& d) { fs::resize_file(d + "/SETUP.SUM", fs::file_size(d + "/SETUP.SUM") - 30); },
     "SETUP.SUM", [](auto&) { return 15; },
     "the manifest is damaged: it does not end with its 'end' line"},
};

TEST(ToolManifest, ASealedDeliveryHasNothingButNotes) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        TempDir dir;
        SealedExample(dir, compressed);
        // The false leaves out the measuring of the dialog texts, which has no bearing on the
        // manifest.
        const std::vector<Finding> findings = CheckDelivery(dir.path(), false);
        ExpectOnlyNotes(findings);
    }
}

// The manifest records what Setup writes: the compressed delivery's is the plain one's.
TEST(ToolManifest, RecordsTheExpandedBytesOfACompressedDelivery) {
    TempDir plain;
    TempDir packed;
    SealedExample(plain, false);
    SealedExample(packed, true);
    // Comparing the whole text covers the order and names of the entries as well as their sizes
    // and checksums.
    EXPECT_EQ(ReadText(plain / "SETUP.SUM"), ReadText(packed / "SETUP.SUM"));
}

TEST(ToolManifest, CheckNamesEachDamageOnce) {
    for (const DamagedDelivery& damaged : kDamaged) {
        SCOPED_TRACE(damaged.name);
        TempDir dir;
        SealedExample(dir, damaged.compressed);
        // Looked up before the damage, while the manifest is still whole; a damaged one might not
        // parse and would give -1.
        const int line = damaged.line(dir.path());
        damaged.damage(dir.path());
        const std::vector<Finding> findings = CheckDelivery(dir.path(), false);
        EXPECT_EQ(CountFindings(findings, Severity::Error, damaged.file, line, damaged.text), 1)
            << AllFindings(findings);
        // Nothing else is wrong with the delivery.
        int errors = 0;
        // Counted over every file and message, so that a second error under another name or
        // wording fails the case too. Warnings and notes do not count.
        for (const Finding& finding : findings) {
            errors += finding.severity == Severity::Error ? 1 : 0;
        }
        EXPECT_EQ(errors, 1) << AllFindings(findings);
    }
}

// compress seals the delivery it writes; seal writes over a manifest in any letter case.
TEST(ToolManifest, CompressSealsAndSealReplaces) {
    TempDir dir;
    CopyExample(dir / "plain");
    // The lower-case name has to survive both commands, and its text is no manifest, so the parse
    // below succeeds only if compress wrote a new one.
    WriteText(dir / "plain/setup.sum", "an old manifest\n");
    std::string out;
    std::string err;
    ASSERT_EQ(RunToolIn(dir.path(), "compress plain packed --update-ini", out, err), 0) << err;
    EXPECT_TRUE(ParseManifest(ReadText(dir / "packed/setup.sum")).manifest);
    ExpectOnlyNotes(CheckDelivery(dir / "packed", false));

    ASSERT_EQ(RunToolIn(dir.path(), "seal plain", out, err), 0) << err;
    EXPECT_EQ(out, "sealed 13 files in plain/setup.sum\n");
    EXPECT_EQ(ReadText(dir / "plain/setup.sum"), ReadText(dir / "packed/setup.sum"));
    // Where file names differ by case, a second manifest in capitals could otherwise stand beside
    // the first.
    EXPECT_FALSE(fs::exists(dir / "plain/SETUP.SUM"));
    // A folder that does not exist is a failure of the work, status 1; a missing argument is a
    // mistake in the command line, status 2.
    ASSERT_EQ(RunToolIn(dir.path(), "seal nowhere", out, err), 1);
    EXPECT_EQ(RunToolIn(dir.path(), "seal", out, err), 2);
}

// seal reads as Setup reads: a link within the delivery is followed and its bytes sealed, one
// that leads outside is not followed, and nothing is sealed while it is there.
TEST(ToolManifest, SealFollowsLinksWithinTheDeliveryOnly) {
    TempDir dir;
    TempDir outside;
    CopyExample(dir.path());
    WriteText(dir / "beside.txt", "beside the source folder\n");
    // The target is resolved from the link's own folder, Code, and so reaches beside.txt at the
    // top of the delivery: outside the source folder, yet inside the delivery.
    fs::create_symlink("../beside.txt", dir / "Code/within.txt");
    SealResult sealed = SealDelivery(dir.path());
    ASSERT_TRUE(sealed.errors.empty()) << sealed.errors.front();
    EXPECT_EQ(sealed.nFiles, 14u);
    const ManifestParse parse = ParseManifest(ReadText(dir / "SETUP.SUM"));
    ASSERT_TRUE(parse.manifest);
    const ManifestEntry* within = parse.manifest->Find("within.txt");
    ASSERT_NE(within, nullptr);
    // The 25 bytes are those of the text in beside.txt; the link's own target path is only 13
    // characters long.
    EXPECT_EQ(within->nSize, 25u);

    WriteText(outside / "key", "private\n");
    fs::create_symlink(outside / "key", dir / "Code/out.txt");
    // Kept to show that a refused seal leaves the earlier manifest as it was, byte for byte.
    const std::string before = ReadText(dir / "SETUP.SUM");
    sealed = SealDelivery(dir.path());
    ASSERT_EQ(sealed.errors.size(), 1u);
    EXPECT_NE(sealed.errors[0].find("out.txt: a link that leads outside the delivery's folder"),
              std::string::npos)
        << sealed.errors[0];
    EXPECT_EQ(ReadText(dir / "SETUP.SUM"), before);
}

}  // namespace
