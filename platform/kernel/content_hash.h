#pragma once
// SHA-256 of a file's bytes, as the manifest of a delivery records them: of a buffer in pieces,
// or of an open file read from its start (from the page cache, for a file just written).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace win {

struct ContentHash {
    std::array<std::uint8_t, 32> bytes{};
    bool operator==(const ContentHash&) const = default;
};

// 64 lower-case hexadecimal digits; and back, nullopt for anything else.
std::string HashToHex(const ContentHash& hash);
std::optional<ContentHash> HashFromHex(std::string_view hex);

class ContentHasher {
  public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void Add(std::span<const std::uint8_t> bytes);
    void Add(std::string_view bytes);
    // The hash of everything added; the hasher starts again empty.
    ContentHash Finish();

  private:
    struct State;
    std::unique_ptr<State> m_pState;
};

ContentHash HashOf(std::string_view bytes);

// The size and hash of what an open file holds, read from offset 0 to its end (the descriptor
// must be open for reading); nullopt with errno on a read error.
struct HashedContent {
    std::uint64_t nSize = 0;
    ContentHash hash;
};
std::optional<HashedContent> HashOpenFile(int fd);
// The hash of an open file that should hold size bytes; nullopt when it holds fewer or more,
// or cannot be read. A file read whole in one piece costs one read: the piece asked for is a
// byte longer than what is left, so a short answer tells its end.
std::optional<ContentHash> HashOpenFileOfSize(int fd, std::uint64_t size);

}  // namespace win
