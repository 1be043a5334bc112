#pragma once
// Debian's mscompress as the tests' outside compressor. $MSCOMPRESS names it (setup_add_test
// sets it from the build's SETUP_MSCOMPRESS); both calls throw std::runtime_error when it is
// not named or does not succeed.
#include <filesystem>

// Writes the SZDD form of plain beside it, under mscompress's own name (plain + "_"), and
// returns that path; plain stays as it was.
std::filesystem::path MscompressBeside(const std::filesystem::path& plain);

// Replaces plain by its SZDD form under the same name, as a compressed delivery holds it.
void MscompressInPlace(const std::filesystem::path& plain);
