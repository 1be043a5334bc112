/*
 * Runs libmspack's SZDD decompressor on byte vectors by giving it a table of callbacks in place of
 * file functions. MspackExpandInMemory builds a MemorySystem on its stack around the caller's
 * input and its own output vector. The library opens "in" and "out" by name and gets MemoryFile
 * pointers back as opaque handles, through which Read and Write reach the vectors. The system must
 * outlive the decompressor made from it.
 */
#include "bench/szdd/mspack_memory.h"

#include <mspack.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

// The two "files" that the decompressor opens by name: "in" and "out".
struct MemoryFile {
    const std::vector<std::uint8_t>* input = nullptr;
    std::vector<std::uint8_t>* output = nullptr;
    std::size_t position = 0;
};

struct MemorySystem {
    // Must stay the first member: the library passes back a pointer to base, and Self casts it to
    // the whole MemorySystem.
    mspack_system base;
    MemoryFile in;
    MemoryFile out;
};

MemorySystem* Self(mspack_system* self) {
    return reinterpret_cast<MemorySystem*>(self);
}

mspack_file* Open(mspack_system* self, const char* name, int) {
    MemoryFile* file = std::strcmp(name, "in") == 0 ? &Self(self)->in : &Self(self)->out;
    file->position = 0;
    return reinterpret_cast<mspack_file*>(file);
}

void Close(mspack_file*) {}

// Returns a short count near the end and 0 at the end: with 10 bytes left, a request for 2048
// gives 10.
int Read(mspack_file* handle, void* buffer, int bytes) {
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    std::size_t n = std::min(std::size_t(bytes), file->input->size() - file->position);
    std::memcpy(buffer, file->input->data() + file->position, n);
    file->position += n;
    return int(n);
}

int Write(mspack_file* handle, void* buffer, int bytes) {
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    auto* data = static_cast<const std::uint8_t*>(buffer);
    file->output->insert(file->output->end(), data, data + bytes);
    return bytes;
}

int Seek(mspack_file* handle, off_t offset, int mode) {
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    off_t base = mode == MSPACK_SYS_SEEK_START ? 0
                 : mode == MSPACK_SYS_SEEK_CUR ? off_t(file->position)
                                               : off_t(file->input->size());
    // The position just past the last byte is allowed, which keeps the subtraction in Read from
    // wrapping. Nonzero reports failure.
    if (base + offset < 0 || std::size_t(base + offset) > file->input->size()) {
        return 1;
    }
    file->position = std::size_t(base + offset);
    return 0;
}

off_t Tell(mspack_file* handle) {
    return off_t(reinterpret_cast<MemoryFile*>(handle)->position);
}

void Message(mspack_file*, const char*, ...) {}
void* Alloc(mspack_system*, size_t bytes) {
    return std::malloc(bytes);
}
void Free(void* pointer) {
    std::free(pointer);
}
void Copy(void* from, void* to, size_t bytes) {
    // The library passes the source first, memmove takes the destination first.
    std::memmove(to, from, bytes);
}

}  // namespace

std::vector<std::uint8_t> MspackExpandInMemory(const std::vector<std::uint8_t>& compressed) {
    std::vector<std::uint8_t> expanded;
    MemorySystem system{{Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr},
                        {&compressed, nullptr, 0},
                        {nullptr, &expanded, 0}};
    msszdd_decompressor* decompressor = mspack_create_szdd_decompressor(&system.base);
    if (compressed.size() >= 14) {  // the header's length, so that the output never moves
        // The length is little-endian: bytes 00 00 00 04 give 4 << 24, which is 64 MiB.
        expanded.reserve(std::size_t(compressed[10]) | std::size_t(compressed[11]) << 8 |
                         std::size_t(compressed[12]) << 16 | std::size_t(compressed[13]) << 24);
    }
    if (decompressor->decompress(decompressor, "in", "out") != MSPACK_ERR_OK) {
        expanded.clear();
    }
    mspack_destroy_szdd_decompressor(decompressor);
    return expanded;
}

}  // namespace bench
