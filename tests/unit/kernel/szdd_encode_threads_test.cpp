// The encoder parses segments of a long input on several threads at once: the output is the
// same whatever the threads' timing, and expands to the input.
#include <gtest/gtest.h>

#include <random>

#include "platform/kernel/szdd.h"
#include "platform/kernel/szdd_encode.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

TEST(SzddEncodeThreads, LongInputGivesTheSameBytesTwice) {
    std::mt19937 random(5);
    Bytes data(3 << 20 | 12345);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Runs and repeats, so that matches are found everywhere, some across segments.
        data[i] = i % 7000 < 3000 ? std::uint8_t("abcab "[random() % 6]) : data[i - i % 7000];
    }
    Bytes first;
    ASSERT_TRUE(win::szdd::Encode(data, 'x', first));
    Bytes again;
    ASSERT_TRUE(win::szdd::Encode(data, 'x', again));
    EXPECT_TRUE(again == first);
    Bytes out;
    ASSERT_EQ(win::szdd::Expand(first, out), win::szdd::Result::Ok);
    EXPECT_TRUE(out == data);
}

}  // namespace
