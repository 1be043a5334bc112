#pragma once
// Helpers of the LZ and crash-safe writer tests: whole-file reads and writes, Debian's
// mscompress and msexpand as outside oracles, and a full file system.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/drive_z.h"
#include "tests/support/scratch_folder.h"

namespace lztest {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& data);
Bytes ToBytes(const std::string& text);
// size bytes from a generator seeded with seed: the same every run.
Bytes RandomBytes(std::size_t size, unsigned seed);
// size bytes of program text (words, blanks, CR LF), compressible as a book's listings are.
Bytes Text(std::size_t size, unsigned seed);
// block over and over, cut to size bytes.
Bytes Repeated(const Bytes& block, std::size_t size);
bool Exists(const std::string& path);
// Names in folder that look like the crash-safe writer's temporary files.
std::vector<std::string> TempFilesIn(const std::string& folder);

// Compresses path with mscompress ($MSCOMPRESS), which writes path + "_"; returns that name.
std::string MsCompress(const std::string& path);
// What msexpand makes of a compressed file.
Bytes MsExpand(const std::string& path);

// The SZDD header with the given mode byte and length, for hand-made streams.
Bytes SzddHeader(std::uint32_t length, std::uint8_t mode = 'A');

// Runs check in a child process that sees folder as a small tmpfs (in a private mount
// namespace) holding one file, "target", of the given contents, with the rest of the space
// taken by a filler file. The child's exit status is check's result; 77 when no tmpfs could
// be mounted. Returns that status.
int RunInFullTmpfs(const std::string& folder, const std::string& targetContents,
                   const std::function<int()>& check);
constexpr int kUnavailable = 77;

}  // namespace lztest
