// The mistakes publishers make, each as the publisher meets it: the tool's whole output against a
// golden file (the scratch folder written as DIR), its exit status, and what it left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/editor_encodings.h"
#include "tests/unit/tool/tool_test_support.h"

namespace {
using namespace tooltest;
using namespace std::string_literals;
namespace fs = std::filesystem;

// A caption as a publisher wrote it, far longer than the welcome dialog's title bar.
constexpr const char* kLongCaption =
    "Bienvenue dans l'installation des fichiers du livre : code source, exemples, données de "
    "test et corrigés";

// Returns the book's path so that a case can seal and then change a file in one expression. It
// uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value.
std::string Sealed(const std::string& dir) {
    std::string out;
    std::string err;
    EXPECT_EQ(RunToolIn(dir, "seal book", out, err), 0) << err;
    return dir + "/book";
}

// A file of that size that takes no room: the tool reads no more than its start.
void Sparse(const std::string& path, std::uintmax_t size) {
    // resize_file works only on a file that exists, hence the empty one first. The added bytes
    // read as zeros.
    WriteText(path, "");
    fs::resize_file(path, size);
}

// Files that compression makes larger: one without repetition, one of two bytes.
void GrowingFiles(const std::string& dir) {
    // The fixed start value gives the same bytes on each run, which the golden files rely on. The
    // state wraps at 32 bits, and its top byte is taken because the low bits of such a generator
    // repeat after short periods. From 7 the first state is 3429651764, whose top byte is 0xCC.
    std::string noise;
    for (std::uint32_t state = 7, i = 0; i < 3000; ++i) {
        state = state * 1103515245 + 12345;
        noise += static_cast<char>(state >> 24);
    }
    WriteText(dir + "/book/Code/data/noise.bin", noise);
    WriteText(dir + "/book/Code/data/tiny.txt", "ab");
}

// One case: make breaks the copied example, the tool runs with the arguments, then status and both
// outputs are compared. The optional after looks at what is on disk while the scratch folder still
// exists.
struct Mistake {
    const char* name;
    std::function<void(const std::string& dir)> make;  // the delivery "book" in dir, as broken
    const char* arguments;
    int status;
    const char* goldenOut;  // tests/fixtures/tool/<name>; nullptr: nothing on standard output
    const char* goldenErr;  // the same for standard error
    std::function<void(const std::string& dir)> after = nullptr;
};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: that is found at every position, and
// the loop would not end.
void Replace(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

const Mistake kMistakes[] = {
    {"a file edited after the seal",
     [](auto& d) {
         // Both arguments are complete before WriteText starts, so the seal precedes the change.
         // Sealing leaves README.TXT alone, so it does not matter which argument is worked out
         // first.
         WriteText(Sealed(d) + "/Code/README.TXT", ReadText(d + "/book/Code/README.TXT") + "x");
     },
     "check book", 1, "mistake-edited-after-seal.txt", nullptr},
    {"a file added after the seal, its name not UTF-8",
     [](auto& d) { WriteText(Sealed(d) + "/Code/caf\xE9.txt", "added\n"); }, "check --json book", 1,
     "mistake-added-after-seal-latin1-name.json", nullptr},
    {"a good seal", [](auto& d) { Sealed(d); }, "check book", 0, "mistake-good-seal.txt", nullptr},
    {"a caption the window manager cuts",
     [](auto& d) {
         std::vector<std::string> texts = ExampleLines("SETUP.TXT");
         // Counted from 0, this is the fifth line. Join ends each line in CR LF again, so the
         // caption is the only change.
         texts[4] = kLongCaption;
         WriteText(d + "/book/SETUP.TXT", Join(texts));
     },
     "check book", 1, "mistake-long-caption.txt", nullptr},
    {"a file beyond setting 5's limit",
     [](auto& d) { Sparse(d + "/book/Code/data/disc.iso", 3ull << 30); }, "check book", 1,
     "mistake-3-gib-file.txt", nullptr},
    {"compress --update-ini beyond setting 5's limit leaves no target",
     [](auto& d) { Sparse(d + "/book/Code/data/disc.iso", 3ull << 30); },
     "compress book packed --update-ini", 1, nullptr, "mistake-compress-3-gib-file.err",
     [](auto& d) { EXPECT_FALSE(fs::exists(d + "/packed")); }},
    {"compress --update-ini of a UTF-16 SETUP.INI keeps it in UTF-16",
     [](auto& d) {
         // The same lines as the example's, in another encoding, so that the values themselves
         // give no cause for a finding.
         WriteText(d + "/book/SETUP.INI",
                   EditorBytes(ExampleLines("SETUP.INI"), EditorForm::Utf16Le));
     },
     "compress book packed --update-ini", 0, "mistake-compress-utf16-ini.txt",
     "mistake-compress-utf16-ini.err",
     [](auto& d) {
         // The index equals the setting's number only while the example has no comment or blank
         // line before these settings. Comparing whole files shows that the two values changed and
         // nothing else did, the encoding included.
         std::vector<std::string> settings = ExampleLines("SETUP.INI");
         settings[5] = "78499";
         settings[6] = "COMPRESSED";
         EXPECT_EQ(ReadText(d + "/packed/SETUP.INI"), EditorBytes(settings, EditorForm::Utf16Le));
         std::string out;
         std::string err;
         // The rewritten file must also satisfy the tool's own check, with no error left.
         EXPECT_EQ(RunToolIn(d, "check packed", out, err), 0) << out;
     }},
    {"compress --update-ini of a SETUP.INI that is not whole UTF-16 leaves no target",
     [](auto& d) {
         // The two added bytes are a high surrogate, D800 in little-endian order, with no low one
         // after it. The s suffix is needed because the literal starts with a zero byte and would
         // otherwise count as empty.
         WriteText(d + "/book/SETUP.INI",
                   EditorBytes(ExampleLines("SETUP.INI"), EditorForm::Utf16Le) + "\x00\xD8"s);
     },
     "compress book packed --update-ini", 1, nullptr, "mistake-compress-broken-utf16-ini.err",
     [](auto& d) { EXPECT_FALSE(fs::exists(d + "/packed")); }},
    {"compress into a folder that is not empty",
     [](auto& d) { WriteText(d + "/packed/old.txt", "old"); }, "compress book packed", 1, nullptr,
     "mistake-compress-target-not-empty.err",
     [](auto& d) { EXPECT_EQ(ReadText(d + "/packed/old.txt"), "old"); }},
    {"compress of files that grow, into a pipe", GrowingFiles, "compress book packed", 0,
     "mistake-compress-grown-files.txt", "mistake-compress-grown-files.err"},
    {"compress of files that grow, each named", GrowingFiles, "compress --verbose book packed", 0,
     "mistake-compress-grown-files.txt", "mistake-compress-grown-files-verbose.err"},
};

TEST(ToolPublisherMistakes, EachAgainstItsGoldenOutput) {
    for (const Mistake& m : kMistakes) {
        SCOPED_TRACE(m.name);
        TempDir dir;
        CopyExample(dir / "book");
        m.make(dir.path());
        std::string out;
        std::string err;
        EXPECT_EQ(RunToolIn(dir.path(), m.arguments, out, err), m.status) << out << err;
        // The scratch folder's path is not fixed, so it has to go before the comparison with a
        // golden file.
        Replace(out, dir.path(), "DIR");
        Replace(err, dir.path(), "DIR");
        // A null name demands an empty stream, so unexpected output fails the case as well.
        EXPECT_EQ(out, m.goldenOut != nullptr ? Golden(m.goldenOut) : "");
        EXPECT_EQ(err, m.goldenErr != nullptr ? Golden(m.goldenErr) : "");
        if (m.after) {
            m.after(dir.path());
        }
    }
}

}  // namespace
