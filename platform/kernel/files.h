#pragma once
// Files, folders, attributes, the current directory and disk space.
#include <cstdint>
#include <memory>

#include "platform/kernel/types.h"

namespace win {

// What tells one entry from another whatever names lead to it: its device and inode.
struct FILE_ID {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FILE_ID&, const FILE_ID&) = default;
};

BOOL CreateDirectory(const char* path, void* securityAttributes);
BOOL SetCurrentDirectory(const char* path);
// Writes the Windows form of the current directory; returns its length, or the size needed
// (terminator included) when the buffer is too small, or 0 on failure.
DWORD GetCurrentDirectory(DWORD bufferLength, char* buffer);

// INVALID_FILE_ATTRIBUTES and the last error when the name is missing. A folder has
// FILE_ATTRIBUTE_DIRECTORY; a file without write permission FILE_ATTRIBUTE_READONLY.
DWORD GetFileAttributes(const char* path);
// Only FILE_ATTRIBUTE_READONLY has a meaning here: set, the write bits are removed; clear (as
// with 0), the owner may write again.
BOOL SetFileAttributes(const char* path, DWORD attributes);
// The identity of the entry that the path names (a link followed). FALSE and the last error
// when it is missing.
BOOL GetFileId(const char* path, FILE_ID* id);
// TRUE when the path names a folder in which this process may create entries.
BOOL IsWritableFolder(const char* path);

// Crash-safe copy: a temporary file in the target's folder is filled, given the source's
// last-write time and the installed mode (InstalledFileMode), and renamed over the target. An
// existing target is never truncated; a failed copy leaves it whole and no temporary file behind.
BOOL CopyFile(const char* existingPath, const char* newPath, BOOL failIfExists);

// CopyFile that reports as it goes: the routine gets the file's size and the bytes written so
// far, once before the first byte and after every piece (1 MiB at most); PROGRESS_CANCEL
// from it ends the copy with ERROR_REQUEST_ABORTED, the target left as it was.
using LPPROGRESS_ROUTINE = DWORD (*)(std::int64_t totalFileSize, std::int64_t bytesTransferred,
                                     void* data);
inline constexpr DWORD PROGRESS_CONTINUE = 0;
inline constexpr DWORD PROGRESS_CANCEL = 1;
inline constexpr DWORD COPY_FILE_FAIL_IF_EXISTS = 0x1;
BOOL CopyFileEx(const char* existingPath, const char* newPath, LPPROGRESS_ROUTINE progress,
                void* data, DWORD copyFlags);

// The four counts of the file system that holds the path's nearest existing folder; the
// free clusters are capped so that their product with the other two never overflows 64 bits.
BOOL GetDiskFreeSpace(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* numberOfFreeClusters, DWORD* totalNumberOfClusters);

// "C:\", the home folder; its Desktop is the XDG desktop folder (see the shell link).
UINT GetWindowsDirectory(char* buffer, UINT size);

// Flushes the file system that holds the path to disk.
BOOL SyncFileSystem(const char* path);

// While it lives, the file system that holds the path is synced on a thread of its own (after
// 20 ms, then every 100 ms), so that the SyncFileSystem ending a copy finds little left to
// write: a head start only, durability still comes from that final sync. Nothing runs when the
// path's file system cannot be opened.
class BackgroundWriteBack {
  public:
    explicit BackgroundWriteBack(const char* path);
    ~BackgroundWriteBack();  // stops, after the sync under way if any
    BackgroundWriteBack(const BackgroundWriteBack&) = delete;
    BackgroundWriteBack& operator=(const BackgroundWriteBack&) = delete;

    bool Running() const { return m_pState != nullptr; }

  private:
    struct State;
    std::unique_ptr<State> m_pState;
};

}  // namespace win
