#pragma once
// Test data that looks like nothing in particular and is the same in every run.
#include <cstddef>
#include <cstdint>
#include <string>

// size bytes made from seed, drawn a 64-bit word at a time so that sanitizer builds make
// megabytes quickly.
std::string RandomBytes(std::size_t size, std::uint64_t seed);
