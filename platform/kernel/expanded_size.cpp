#include "platform/kernel/expanded_size.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "platform/kernel/szdd.h"

namespace win {

std::optional<std::int64_t> ExpandedSizeOf(int fd, std::int64_t size) {
    std::uint8_t header[szdd::kHeaderSize];
    ssize_t n = 0;
    do {
        n = pread(fd, header, sizeof header, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> head(header, std::size_t(n));
    if (!szdd::HasMagic(head)) {
        return size;
    }
    szdd::Decoder decoder;
    if (decoder.ReadHeader(head) != szdd::Result::Ok) {
        return std::nullopt;
    }
    return std::int64_t(decoder.ExpandedLength());
}

}  // namespace win
