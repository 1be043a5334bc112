/*
 * Reads a small file into memory under a byte limit and words the reason when that cannot be done.
 * ReadSmallFile opens the path first and judges the open descriptor, so the kind checked belongs
 * to the very object that is read. A failure comes back as a value that Unreadable builds from a
 * kind and an errno, and SmallFileProblem turns that value into text for a message.
 */
#include "platform/kernel/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/kernel/file_descriptor.h"

namespace win {
namespace {

SmallFileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return SmallFileKind::File;
    }
    if (S_ISDIR(mode)) {
        return SmallFileKind::Folder;
    }
    if (S_ISFIFO(mode)) {
        return SmallFileKind::Pipe;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return SmallFileKind::Device;
    }
    return S_ISSOCK(mode) ? SmallFileKind::Socket : SmallFileKind::Other;
}

// A read that a signal interrupts is repeated; any other error leaves its errno for the caller to
// pick up.
ssize_t ReadSome(int fd, char* data, std::size_t size) {
    ssize_t n = 0;
    while ((n = read(fd, data, size)) < 0 && errno == EINTR) {
    }
    return n;
}

SmallFile Unreadable(SmallFileKind kind, int error) {
    SmallFile file;
    file.status = SmallFileStatus::Unreadable;
    file.kind = kind;
    file.nError = error;
    return file;
}

}  // namespace

SmallFile ReadSmallFile(const std::string& hostPath, std::size_t limit, PastLimit pastLimit) {
    // O_NONBLOCK: a pipe's open waits for a writer otherwise; O_NOCTTY: a terminal stays ours.
    FileDescriptor fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsOpen()) {
        // Kept before the lstat, which may overwrite errno.
        const int error = errno;
        struct stat link {};
        if (lstat(hostPath.c_str(), &link) != 0) {
            // Missing takes both answers: the open said ENOENT and lstat finds no entry either. A
            // default SmallFile already carries that status.
            return error == ENOENT ? SmallFile{} : Unreadable(SmallFileKind::Other, error);
        }
        // The name is there, so it is no missing file: a link whose target is not.
        const bool dangling = S_ISLNK(link.st_mode) && error == ENOENT;
        return Unreadable(dangling ? SmallFileKind::DanglingLink : SmallFileKind::Other, error);
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0) {
        return Unreadable(SmallFileKind::Other, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return Unreadable(KindOf(st.st_mode), 0);
    }
    if (pastLimit == PastLimit::Refuse && std::uint64_t(st.st_size) > limit) {
        return Unreadable(SmallFileKind::TooLarge, 0);  // not a byte read, nothing allocated
    }
    SmallFile file;
    file.status = SmallFileStatus::Read;
    file.nSize = std::uint64_t(st.st_size);
    // The size only sizes the buffer, within the limit: the file may change while it is read.
    file.strBytes.resize(std::min<std::uint64_t>(file.nSize, limit));
    std::size_t got = 0;
    for (;;) {
        if (got < file.strBytes.size()) {
            const ssize_t n =
                ReadSome(fd.Get(), file.strBytes.data() + got, file.strBytes.size() - got);
            if (n < 0) {
                return Unreadable(SmallFileKind::File, errno);
            }
            if (n == 0) {
                break;
            }
            got += std::size_t(n);
            continue;
        }
        // At the size the fstat gave, or at the limit: a small read says whether more follows,
        // so that a file read whole costs no larger buffer.
        char probe[4096];
        // Below the limit the probe asks for no more than the room left; at the limit one byte is
        // enough. With limit 10, a file of 10 bytes gets 0 here and is whole, while one of 11
        // under Cut gets 1 and is marked.
        const ssize_t n =
            ReadSome(fd.Get(), probe, got < limit ? std::min(sizeof probe, limit - got) : 1);
        if (n < 0) {
            return Unreadable(SmallFileKind::File, errno);
        }
        if (n == 0) {
            break;
        }
        if (got >= limit) {
            file.bPastLimit = true;
            break;
        }
        // Growth at least fits the probe and otherwise doubles: a file whose fstat gave 0 goes to
        // 4096, 8192, then 16384 bytes when each probe comes back full.
        file.strBytes.resize(std::min(limit, std::max(got * 2, got + std::size_t(n))));
        std::memcpy(file.strBytes.data() + got, probe, std::size_t(n));
        got += std::size_t(n);
    }
    // Drops the unfilled tail, left by doubling or by a file that shrank after the fstat.
    file.strBytes.resize(got);
    file.bPastLimit = file.bPastLimit || file.nSize > limit;
    // Never less than what was found: 100 bytes read from a file of stated size 0 give 100, and a
    // file cut at limit 10 gives at least 11.
    file.nSize = std::max<std::uint64_t>(file.nSize, got + (file.bPastLimit ? 1 : 0));
    // The size check before the loop misses a file that grew or understated its size; this one
    // refuses it after the read.
    if (file.bPastLimit && pastLimit == PastLimit::Refuse) {
        return Unreadable(SmallFileKind::TooLarge, 0);
    }
    return file;
}

std::string SmallFileProblem(const SmallFile& file, std::size_t limit) {
    if (file.status == SmallFileStatus::Read) {
        return "";
    }
    if (file.status == SmallFileStatus::Missing) {
        return "there is no such file";
    }
    switch (file.kind) {
        case SmallFileKind::Folder:
            return "it is a folder, not a file";
        case SmallFileKind::Pipe:
            return "it is a named pipe, not a file";
        case SmallFileKind::Device:
            return "it is a device, not a file";
        case SmallFileKind::Socket:
            return "it is a socket, not a file";
        case SmallFileKind::DanglingLink:
            return "it is a symbolic link to nothing";
        case SmallFileKind::TooLarge:
            return "it is larger than " + std::to_string(limit) + " bytes";
        case SmallFileKind::File:
        case SmallFileKind::Other:
            break;
    }
    // File and Other arrive here, where the errno is the better explanation if there is one.
    if (file.nError != 0) {
        std::string why = std::strerror(file.nError);
        if (!why.empty()) {
            // Lowered to fit inside a sentence; the cast is needed because tolower is undefined
            // for negative char values.
            why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
        }
        return why;
    }
    return "it is not a regular file";
}

}  // namespace win
