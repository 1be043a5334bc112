// Round trips through Debian's mscompress: each input expands byte for byte to itself, through
// the LZ handles and through the decoder fed in pieces, and agrees with msexpand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/kernel/lz.h"
#include "platform/kernel/szdd.h"
#include "tests/unit/kernel/lz_test_support.h"

namespace {
using namespace lztest;
using win::INT;
using win::LONG;

struct Input {
    const char* name;
    Bytes data;
};

// mscompress writes wrong data for inputs of 1 to 15 bytes, so those are made by hand below.
std::vector<Input> Inputs() {
    return {
        {"empty", {}},
        {"sixteen-bytes", RandomBytes(16, 1)},
        {"one-byte-run", Bytes(100'000, 'a')},
        {"short-pattern", Repeated(ToBytes("abc"), 300'000)},
        {"random", RandomBytes(200'000, 2)},
        {"text-larger-than-window", Text(300'000, 3)},
        // Matches at a distance of 4090 read across the end of the window.
        {"block-repeated-across-window-end", Repeated(RandomBytes(4090, 4), 5 * 4090)},
        {"blank-runs", Repeated(Bytes(5000, ' '), 15'000)},
    };
}

Bytes ExpandWithHandles(const std::string& source, const std::string& target, LONG& result) {
    win::OFSTRUCT sourceRecord, targetRecord;
    INT in = win::LZOpenFile(OnDriveZ(source).c_str(), &sourceRecord, win::OF_READ);
    INT out =
        win::LZOpenFile(OnDriveZ(target).c_str(), &targetRecord, win::OF_CREATE | win::OF_WRITE);
    result = in >= 0 && out >= 0 ? win::LZCopy(in, out) : std::min(in, out);
    win::LZClose(in);
    win::LZClose(out);
    return Exists(target) ? ReadBytes(target) : Bytes();
}

TEST(LzExpand, MsCompressOutputExpandsToTheOriginalAndAgreesWithMsExpand) {
    ScratchFolder dir("lz-test");
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.name);
        const std::string original = dir / (std::string(input.name) + ".bin");
        WriteBytes(original, input.data);
        const std::string compressed = MsCompress(original);
        ASSERT_TRUE(win::szdd::HasMagic(ReadBytes(compressed)));

        LONG result = 0;
        Bytes expanded = ExpandWithHandles(compressed, dir / "out", result);
        EXPECT_EQ(result, LONG(input.data.size()));
        EXPECT_TRUE(expanded == input.data);

        // msexpand ignores the length field: of an empty file it also decodes the byte of
        // padding that mscompress writes after the header.
        Bytes oracle = MsExpand(compressed);
        if (input.data.empty()) {
            EXPECT_EQ(oracle.size(), 1u);
        } else {
            EXPECT_TRUE(oracle == expanded);
        }
    }
}

TEST(LzExpand, DecoderFedInPiecesGivesTheSameBytes) {
    ScratchFolder dir("lz-test");
    for (const Input& input : Inputs()) {
        const std::string original = dir / (std::string(input.name) + ".bin");
        WriteBytes(original, input.data);
        const Bytes compressed = ReadBytes(MsCompress(original));
        for (std::size_t piece : {1, 2, 3, 17, 4096, 65537}) {
            SCOPED_TRACE(std::string(input.name) + " in pieces of " + std::to_string(piece));
            win::szdd::Decoder decoder;
            ASSERT_EQ(decoder.ReadHeader({compressed.data(), win::szdd::kHeaderSize}),
                      win::szdd::Result::Ok);
            Bytes out;
            for (std::size_t at = win::szdd::kHeaderSize; at < compressed.size(); at += piece) {
                std::size_t size = std::min(piece, compressed.size() - at);
                decoder.Feed({compressed.data() + at, size}, out);
            }
            EXPECT_EQ(decoder.Finish(), win::szdd::Result::Ok);
            EXPECT_TRUE(out == input.data);
        }
    }
}

// An encoding of literals only: control bytes of all ones, each before up to eight bytes.
Bytes LiteralStream(const Bytes& data) {
    Bytes stream = SzddHeader(std::uint32_t(data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i % 8 == 0) {
            stream.push_back(0xFF);
        }
        stream.push_back(data[i]);
    }
    return stream;
}

TEST(LzExpand, ShortInputsExpandAndAgreeWithMsExpand) {
    ScratchFolder dir("lz-test");
    for (std::size_t size : {1, 2, 8, 9, 15}) {
        SCOPED_TRACE(size);
        const Bytes data = RandomBytes(size, unsigned(size));
        const std::string compressed = dir / "short.bin_";
        WriteBytes(compressed, LiteralStream(data));
        LONG result = 0;
        EXPECT_TRUE(ExpandWithHandles(compressed, dir / "out", result) == data);
        EXPECT_EQ(result, LONG(size));
        EXPECT_TRUE(MsExpand(compressed) == data);
    }
}

}  // namespace
