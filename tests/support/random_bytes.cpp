/*
 * Fills a string from a Mersenne Twister, so the seed alone fixes the bytes.
 */
#include "tests/support/random_bytes.h"

#include <algorithm>
#include <cstring>
#include <random>

std::string RandomBytes(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random();
        // The last word may be cut: size 10 copies 8 bytes, then 2.
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}
