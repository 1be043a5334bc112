/*
 * Reads and writes whole files in binary mode, turning stream failures into exceptions. The public
 * functions differ only in their byte type; ReadAs and Write do the work.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

template <typename Bytes>
Bytes ReadAs(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path.string() + " to read it");
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const char* data, std::size_t size) {
    // A bare name such as "a.txt" has an empty parent path, which names no folder to create.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    // Flushing pushes buffered bytes out while an error can still be reported; the destructor
    // would hide it. A failed open or write also ends here, as the stream stays failed.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

std::string ReadWholeFile(const fs::path& path) {
    return ReadAs<std::string>(path);
}

std::vector<std::uint8_t> ReadWholeFileBytes(const fs::path& path) {
    return ReadAs<std::vector<std::uint8_t>>(path);
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
    Write(path, bytes.data(), bytes.size());
}

void WriteWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    Write(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
