/*
 * Opens regular files for reading and fills a buffer across short reads; the read stores a last
 * error, while the open only hands its errno back.
 */
#include "platform/kernel/file_descriptor.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/kernel/errors.h"

namespace win {

int OpenIfRegular(const std::string& hostPath, struct stat& st, int& err) {
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // The check is made on the open descriptor, so the status belongs to the very file read later,
    // even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        err = 0;
        return -1;
    }
    return fd;
}

ssize_t ReadFull(int fd, std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            SetLastError(ErrorFromErrno(errno));
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    return ssize_t(done);
}

}  // namespace win
