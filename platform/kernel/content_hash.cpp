#include "platform/kernel/content_hash.h"

#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace win {
namespace {

// Large enough that a read costs little against the hash; on the stack, since a heap block of
// this size would be an mmap of its own for every small file.
constexpr std::size_t kReadBack = std::size_t{64} << 10;

// The value of each lower-case hexadecimal digit, -1 for every other byte: a manifest holds a
// hash for every file, so this is read often.
constexpr std::array<signed char, 256> kHexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) {
        values['0' + i] = static_cast<signed char>(i);
    }
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = static_cast<signed char>(10 + i);
    }
    return values;
}();

int HexDigit(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

}  // namespace

struct ContentHasher::State {
    sha256_ctx context;
};

ContentHasher::ContentHasher() : m_pState(std::make_unique<State>()) {
    sha256_init(&m_pState->context);
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::Add(std::span<const std::uint8_t> bytes) {
    sha256_update(&m_pState->context, bytes.size(), bytes.data());
}

void ContentHasher::Add(std::string_view bytes) {
    sha256_update(&m_pState->context, bytes.size(),
                  reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

ContentHash ContentHasher::Finish() {
    ContentHash hash;
    sha256_digest(&m_pState->context, hash.bytes.size(), hash.bytes.data());  // also restarts
    return hash;
}

ContentHash HashOf(std::string_view bytes) {
    ContentHasher hasher;
    hasher.Add(bytes);
    return hasher.Finish();
}

std::string HashToHex(const ContentHash& hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(hash.bytes.size() * 2);
    for (std::uint8_t byte : hash.bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

std::optional<ContentHash> HashFromHex(std::string_view hex) {
    ContentHash hash;
    if (hex.size() != hash.bytes.size() * 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < hash.bytes.size(); ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        hash.bytes[i] = std::uint8_t(high * 16 + low);
    }
    return hash;
}

std::optional<HashedContent> HashOpenFile(int fd) {
    std::array<std::uint8_t, kReadBack> buffer;
    ContentHasher hasher;
    HashedContent content;
    for (;;) {
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), off_t(content.nSize));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        hasher.Add(std::span(buffer.data(), std::size_t(n)));
        content.nSize += std::uint64_t(n);
    }
    content.hash = hasher.Finish();
    return content;
}

std::optional<ContentHash> HashOpenFileOfSize(int fd, std::uint64_t size) {
    std::array<std::uint8_t, kReadBack> buffer;
    ContentHasher hasher;
    std::uint64_t done = 0;
    for (;;) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(kReadBack, size - done + 1));
        const ssize_t n = pread(fd, buffer.data(), want, off_t(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || std::uint64_t(n) > size - done) {
            return std::nullopt;  // unreadable, or longer than it should be
        }
        if (n == 0) {
            break;
        }
        hasher.Add(std::span(buffer.data(), std::size_t(n)));
        done += std::uint64_t(n);
        if (done == size && std::size_t(n) < want) {
            break;  // the byte asked for beyond the size is not there
        }
    }
    if (done != size) {
        return std::nullopt;
    }
    return hasher.Finish();
}

}  // namespace win
