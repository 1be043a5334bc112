/*
 * Moves whole files between disk and byte vectors in binary mode, so that no line ending is
 * translated.
 */
#pragma once
// Whole-file reads and writes of the SZDD benchmarks.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    // The temporary stream is destroyed with the statement, which flushes and closes the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
