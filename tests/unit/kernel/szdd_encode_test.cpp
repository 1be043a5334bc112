// The SZDD encoder: every length from 0 up and every byte pattern expands, through our decoder
// and through msexpand, to exactly the original; text comes out no larger than mscompress's.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/kernel/szdd.h"
#include "platform/kernel/szdd_encode.h"
#include "tests/support/scratch_folder.h"
#include "tests/unit/kernel/lz_test_support.h"

namespace {
using namespace lztest;

Bytes Encoded(const Bytes& data, std::uint8_t missingChar = '_') {
    Bytes out;
    EXPECT_TRUE(win::szdd::Encode(data, missingChar, out));
    EXPECT_LE(out.size(), win::szdd::MaxEncodedSize(data.size()));
    return out;
}

struct Pattern {
    const char* name;
    Bytes (*make)(std::size_t size);
};

// Patterns that reach each part of the encoder: matches into the blanks before the start,
// matches that overlap what they write, no match at all, and every byte value.
const Pattern kPatterns[] = {
    {"blanks", [](std::size_t n) { return Bytes(n, ' '); }},
    {"one-letter-run", [](std::size_t n) { return Bytes(n, 'a'); }},
    {"zeros", [](std::size_t n) { return Bytes(n, 0); }},
    {"all-ones", [](std::size_t n) { return Bytes(n, 0xFF); }},
    {"every-byte-value",
     [](std::size_t n) {
         Bytes b(n);
         for (std::size_t i = 0; i < n; ++i)
             b[i] = std::uint8_t(i * 7);
         return b;
     }},
    {"random", [](std::size_t n) { return RandomBytes(n, unsigned(n)); }},
    {"text", [](std::size_t n) { return Text(n, unsigned(n)); }},
    {"blanks-then-text",
     [](std::size_t n) {
         Bytes b(n / 2, ' ');
         Bytes t = Text(n - n / 2, 7);
         b.insert(b.end(), t.begin(), t.end());
         return b;
     }},
};

// Through our decoder always, and through msexpand (a process a call) unless told otherwise.
void ExpectRoundTrip(const Bytes& data, const ScratchFolder& dir, bool bThroughMsexpand = true) {
    const Bytes compressed = Encoded(data);
    Bytes expanded;
    ASSERT_EQ(win::szdd::Expand(compressed, expanded), win::szdd::Result::Ok);
    EXPECT_TRUE(expanded == data) << "our decoder";
    if (!bThroughMsexpand) {
        return;
    }
    const std::string path = dir / "in.szdd";
    WriteBytes(path, compressed);
    EXPECT_TRUE(MsExpand(path) == data) << "msexpand";
}

// Every input through our decoder; msexpand takes the shortest and the longest of each pattern
// and a fixed sample of about one in eight of the others, the same in every run.
TEST(SzddEncode, EveryShortLengthOfEveryPatternRoundTrips) {
    ScratchFolder dir("lz-test");
    std::mt19937 sample(20270104);
    for (const Pattern& pattern : kPatterns) {
        for (std::size_t size = 0; size <= 40; ++size) {
            SCOPED_TRACE(std::string(pattern.name) + ", " + std::to_string(size) + " bytes");
            const bool bThroughMsexpand = size == 0 || size == 40 || sample() % 8 == 0;
            ExpectRoundTrip(pattern.make(size), dir, bThroughMsexpand);
        }
    }
}

TEST(SzddEncode, LongInputsRoundTrip) {
    ScratchFolder dir("lz-test");
    const std::pair<const char*, Bytes> inputs[] = {
        {"random", RandomBytes(300'000, 1)},
        {"text-across-many-blocks", Text(700'000, 2)},
        {"one-letter-run", Bytes(200'000, 'a')},
        {"short-period", Repeated({'a', 'b', 'c'}, 100'000)},
        // Repeats at distances about the window's size: the farthest matches and the first
        // that can no longer be used.
        {"period-4094", Repeated(RandomBytes(4094, 3), 30'000)},
        {"period-4095", Repeated(RandomBytes(4095, 4), 30'000)},
        {"period-4096", Repeated(RandomBytes(4096, 5), 30'000)},
        {"period-4097", Repeated(RandomBytes(4097, 6), 30'000)},
        {"blank-runs", Repeated(Bytes(5000, ' '), 15'000)},
        // Several segments, which are parsed side by side: matches reach back across each cut.
        {"period-5000-across-segments", Repeated(Text(5000, 7), 3'500'000)},
    };
    for (const auto& [name, data] : inputs) {
        SCOPED_TRACE(name);
        ExpectRoundTrip(data, dir);
    }
}

TEST(SzddEncode, HeaderHoldsTheLengthAndTheMissingCharacter) {
    const Bytes compressed = Encoded(Text(70'000, 9), 'T');
    const Bytes expected = {'S',  'Z', 'D', 'D',  0x88, 0xF0, 0x27,
                            0x33, 'A', 'T', 0x70, 0x11, 0x01, 0x00};
    ASSERT_GE(compressed.size(), expected.size());
    EXPECT_TRUE(Bytes(compressed.begin(), compressed.begin() + 14) == expected);
    EXPECT_EQ(Encoded({}).size(), 14u);
}

// Eighteen blanks are one match into the blanks that fill the window before the first byte;
// a run of one letter is a literal and then matches that overlap what they write.
TEST(SzddEncode, UsesThePrefilledWindowAndOverlappingMatches) {
    EXPECT_EQ(Encoded(Bytes(18, ' ')).size(), 14u + 1 + 2);
    EXPECT_EQ(Encoded(Bytes(1 + 18 * 7, 'a')).size(), 14u + 1 + 1 + 7 * 2);
}

TEST(SzddEncode, TextComesOutNoLargerThanMsCompress) {
    ScratchFolder dir("lz-test");
    for (std::size_t size : {16, 100, 1000, 10'000, 300'000}) {
        SCOPED_TRACE(size);
        const Bytes text = Text(size, unsigned(size) + 11);
        const std::string path = dir / ("text-" + std::to_string(size) + ".txt");
        WriteBytes(path, text);
        const std::size_t theirs = ReadBytes(MsCompress(path)).size();
        EXPECT_LE(Encoded(text).size(), theirs);
    }
}

// The encoder parses its input in segments of 1 MiB on several threads, and each segment in
// rounds; the parse must lose nothing at their borders. Runs of one letter or of blanks have
// one best parse, whose size is known: a match of 18 after another (the blanks all match the
// window's filling), so a match cut at a border shows; the other inputs are no larger than
// mscompress's. Every input expands, through msexpand, to itself. The sizes put a border inside a
// match, and leave a last segment shorter than a round or than a match.
TEST(SzddEncode, NothingIsLostAtTheBordersOfSegmentsAndRounds) {
    ScratchFolder dir("lz-test");
    // The size of a parse of literals and matches: the header, the items, a control byte for
    // every eight.
    const auto parseSize = [](std::size_t literals, std::size_t matches) {
        return 14 + literals + 2 * matches + (literals + matches + 7) / 8;
    };
    const auto matchesOf18 = [](std::size_t bytes) { return (bytes + 17) / 18; };
    constexpr std::size_t kMiB = 1 << 20;
    const struct {
        const char* name;
        Bytes data;
        std::size_t bestSize;  // 0 where no single best parse is known
    } inputs[] = {
        {"letters-past-two-borders", Bytes(2 * kMiB + 7, 'a'),
         parseSize(1, matchesOf18(2 * kMiB + 7 - 1))},
        {"blanks-past-one-border", Bytes(kMiB + 5, ' '), parseSize(0, matchesOf18(kMiB + 5))},
        {"letters-ending-a-round-past-the-border", Bytes(kMiB + (1 << 16) - 3, 'b'),
         parseSize(1, matchesOf18(kMiB + (1 << 16) - 4))},
        {"sentence-of-45-bytes",
         Repeated(ToBytes("The quick brown fox jumps over the lazy dog. "), kMiB + 1000), 0},
        {"text", Text(kMiB + 70'000, 5), 0},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        const Bytes compressed = Encoded(input.data);
        const std::string path = dir / (std::string(input.name) + ".txt");
        if (input.bestSize != 0) {
            EXPECT_EQ(compressed.size(), input.bestSize);  // and so no larger than mscompress's
        } else {
            WriteBytes(path, input.data);
            EXPECT_LE(compressed.size(), ReadBytes(MsCompress(path)).size());
        }
        WriteBytes(path + ".szdd", compressed);
        EXPECT_TRUE(MsExpand(path + ".szdd") == input.data);
    }
}

// The companion files of the example delivery, one by one.
TEST(SzddEncode, ExampleFilesComeOutNoLargerThanMsCompress) {
    ScratchFolder dir("lz-test");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(EXAMPLE_CODE_DIR)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        const Bytes data = ReadBytes(entry.path().string());
        const std::string path = dir / ("file-" + std::to_string(++files));
        WriteBytes(path, data);
        EXPECT_LE(Encoded(data).size(), ReadBytes(MsCompress(path)).size());
    }
    EXPECT_GT(files, 10);
}

}  // namespace
