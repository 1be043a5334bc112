#pragma once
// An open file descriptor that closes itself: one owner, movable, never copied; and the open and
// the read of a regular file that the kernel layer and the tool share.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace win {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : m_hFile(fd) {}
    ~FileDescriptor() {
        if (m_hFile >= 0) {
            close(m_hFile);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_hFile(std::exchange(other.m_hFile, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_hFile, other.m_hFile);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_hFile; }
    bool IsOpen() const { return m_hFile >= 0; }
    // Hands the descriptor to the caller, who closes it.
    int Release() { return std::exchange(m_hFile, -1); }

  private:
    int m_hFile;
};

// Opens a regular file for reading, and its status, without blocking, so that a pipe in a
// file's place never holds the caller. -1 otherwise, with err the open's errno, or 0 for an
// entry that is no regular file.
int OpenIfRegular(const std::string& hostPath, struct stat& st, int& err);

// Reads up to size bytes, fewer only at the end of the file; -1 on a read error, with errno and
// the last error set.
ssize_t ReadFull(int fd, std::uint8_t* data, std::size_t size);

}  // namespace win
