#pragma once
// The bytes a file must hold before the crash-safe writer gives it its name. While a
// ContentCheck lives, every file that its thread commits (CopyFile, LZCopy) is compared with
// the expected size and hash just before the commit: the hash of the bytes as they were
// written, or where the kernel copied them, of the file read back from its start; a file that
// differs is removed, its target left as it was, and the call fails with ERROR_CRC. Without one,
// files are committed unread.
#include <sys/types.h>

#include <cstdint>

#include "platform/kernel/content_hash.h"

namespace win {

struct ExpectedContent {
    std::uint64_t nSize = 0;
    ContentHash hash;
};

class ContentCheck {
  public:
    explicit ContentCheck(const ExpectedContent& expected);
    ~ContentCheck();
    ContentCheck(const ContentCheck&) = delete;
    ContentCheck& operator=(const ContentCheck&) = delete;

  private:
    ExpectedContent m_expected;
    const ExpectedContent* m_pOuter;
};

namespace detail {
// True when no check is set on this thread, or the open file fd, of which the writer wrote
// written bytes, holds the expected ones.
bool HoldsExpectedContent(int fd, off_t written);
// Whether a check is set on this thread: a writer then hashes the bytes as it writes them.
bool CheckingContent();
// True when no check is set, or the size and hash of every byte written are the expected ones.
bool WroteExpectedContent(off_t written, const ContentHash& hash);
}  // namespace detail

}  // namespace win
