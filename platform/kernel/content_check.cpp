#include "platform/kernel/content_check.h"

#include <optional>

namespace win {
namespace {

// Per thread, since the copy's calls take no argument for it; a scope's check is its own.
thread_local const ExpectedContent* t_pExpected = nullptr;

}  // namespace

ContentCheck::ContentCheck(const ExpectedContent& expected)
    : m_expected(expected), m_pOuter(t_pExpected) {
    t_pExpected = &m_expected;
}

ContentCheck::~ContentCheck() {
    t_pExpected = m_pOuter;
}

namespace detail {

bool HoldsExpectedContent(int fd, off_t written) {
    if (t_pExpected == nullptr) {
        return true;
    }
    // A size that differs needs no read; a read that finds another size fails all the same.
    if (std::uint64_t(written) != t_pExpected->nSize) {
        return false;
    }
    const std::optional<ContentHash> hash = HashOpenFileOfSize(fd, t_pExpected->nSize);
    return hash && *hash == t_pExpected->hash;
}

bool CheckingContent() {
    return t_pExpected != nullptr;
}

bool WroteExpectedContent(off_t written, const ContentHash& hash) {
    return t_pExpected == nullptr ||
           (std::uint64_t(written) == t_pExpected->nSize && hash == t_pExpected->hash);
}

}  // namespace detail
}  // namespace win
