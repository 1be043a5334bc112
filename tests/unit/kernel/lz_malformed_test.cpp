// The hand-made fixtures of tests/fixtures/szdd, each named after what it shows, through the
// decoder and through the LZ handles, with and without an existing target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/kernel/lz.h"
#include "platform/kernel/szdd.h"
#include "tests/unit/kernel/lz_test_support.h"

namespace {
using namespace lztest;
using win::INT;
using win::LONG;
using win::szdd::Result;

// Without the variable the path is relative to the current folder, so the tests must then run from
// the source root.
std::string Fixture(const std::string& name) {
    const char* root = std::getenv("SETUP_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/fixtures/szdd/" + name;
}

// The two results can differ for one file: the decoder refuses data without the magic, while the
// handles copy it as it is.
struct Case {
    const char* file;
    Result decoded;
    LONG copied;                     // LZCopy's result, or the open's error
    std::optional<std::string> out;  // the target's contents; none when no target is written
};

// An empty string in the last field means an empty target is written, unlike nullopt. The contents
// with zero bytes need their length, 20, and their literal is split because "\x33A" would read as
// one escape. In the last row 16 literals are followed by a match of 12 from 8 bytes back, which
// after 8 bytes repeats its own output.
const Case kCases[] = {
    {"empty-file.bin", Result::NotSzdd, 0, ""},
    {"magic-cut-at-seven-bytes.bin", Result::NotSzdd, 7, "SZDD\x88\xF0\x27"},
    {"wrong-magic.bin", Result::NotSzdd, 20,
     std::string("SZDE\x88\xF0\x27\x33"
                 "A\0\x05\0\0\0\xFFhello",
                 20)},
    {"szdd-unknown-mode-b.bin", Result::UnknownMode, win::LZERROR_UNKNOWNALG, std::nullopt},
    {"szdd-header-cut.bin", Result::Truncated, win::LZERROR_READ, std::nullopt},
    {"szdd-cut-after-control-byte.bin", Result::Truncated, win::LZERROR_READ, std::nullopt},
    {"szdd-cut-inside-match.bin", Result::Truncated, win::LZERROR_READ, std::nullopt},
    {"szdd-length-too-long.bin", Result::Truncated, win::LZERROR_READ, std::nullopt},
    {"szdd-length-too-short.bin", Result::Ok, 3, "abc"},
    {"szdd-match-into-blank-window.bin", Result::Ok, 5, "     "},
    {"szdd-match-wraps-window.bin", Result::Ok, 28, "0123456789abcdef89abcdef89ab"},
};

TEST(LzMalformed, DecoderGivesEachFixtureItsResult) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        // Filled beforehand: success must replace these bytes, not append to them, and failure
        // must clear them.
        Bytes out{1, 2, 3};
        EXPECT_EQ(win::szdd::Expand(ReadBytes(Fixture(c.file)), out), c.decoded);
        if (c.decoded == Result::Ok) {
            EXPECT_TRUE(out == ToBytes(*c.out));
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(LzMalformed, HandlesGiveEachFixtureItsResultAndLeaveNoPartialTarget) {
    ScratchFolder dir("lz-test");
    const std::string target = dir / "target";
    for (bool existing : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.file) + (existing ? " over a target" : ""));
            if (existing) {
                WriteBytes(target, ToBytes("previous"));
            }
            win::OFSTRUCT in, out;
            INT source = win::LZOpenFile(OnDriveZ(Fixture(c.file)).c_str(), &in, win::OF_READ);
            INT dest =
                win::LZOpenFile(OnDriveZ(target).c_str(), &out, win::OF_CREATE | win::OF_WRITE);
            ASSERT_GE(dest, 0);
            // If the source didn't open, its negative value stands as the result, and the close
            // below gets that value too.
            LONG result = source >= 0 ? win::LZCopy(source, dest) : source;
            win::LZClose(source);
            win::LZClose(dest);

            EXPECT_EQ(result, c.copied);
            // Tests whether contents are expected, not whether they are empty, so the empty file
            // is still compared.
            if (c.out) {
                EXPECT_TRUE(ReadBytes(target) == ToBytes(*c.out));
            } else if (existing) {
                EXPECT_TRUE(ReadBytes(target) == ToBytes("previous"));
            } else {
                EXPECT_FALSE(Exists(target));
            }
            EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
            // Each case must start without a target unless it writes one itself; if none was made,
            // the failure to remove it doesn't matter.
            std::remove(target.c_str());
        }
    }
}

}  // namespace
