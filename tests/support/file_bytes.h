#pragma once
// Whole files read and written in one call, byte for byte (no newline translation).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes. Throws std::runtime_error when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& path);
// The same as unsigned bytes, the form the SZDD codec works in.
std::vector<std::uint8_t> ReadWholeFileBytes(const std::filesystem::path& path);

// Makes the file hold exactly these bytes, creating it and its folders where missing. Throws
// std::runtime_error when it cannot be written whole.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
void WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
