// Plain copy: the kernel copies (copy_file_range, which also clones where the file system
// can), with a buffered read/write loop where it cannot; never a whole file in memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/content_check.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/target_folder.h"

namespace win {

namespace {

// Without a routine to tell, the kernel copies the whole file in one call, as a plain copy
// does: pieces that start its write-back made one large file's copy a third slower, and the
// installation's background sync writes it back all the same.
constexpr std::size_t kKernelChunk = std::size_t{1} << 30;
// A piece between two reports: about a second of reading from a slow drive, so that a cancel
// asked by the routine waits no longer.
constexpr std::size_t kReportedChunk = std::size_t{1} << 20;

// The caller's progress routine, told after every piece; none for CopyFile.
struct Progress {
    LPPROGRESS_ROUTINE routine = nullptr;
    void* data = nullptr;
    std::int64_t total = 0;
    std::int64_t done = 0;
    // FALSE (with the last error) when the routine asks to stop.
    BOOL Add(std::int64_t bytes) {
        done += bytes;
        if (routine == nullptr || routine(total, done, data) != PROGRESS_CANCEL) {
            return TRUE;
        }
        SetLastError(ERROR_REQUEST_ABORTED);
        return FALSE;
    }
};
constexpr std::size_t kBufferSize = std::size_t{256} << 10;
constexpr std::size_t kSmallPiece = std::size_t{64} << 10;

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

DWORD ReadError(int err) {
    return err == EIO ? ERROR_READ_FAULT : ErrorFromErrno(err);
}

// True when copy_file_range cannot serve this pair of files and plain reads must.
bool KernelCopyUnsupported(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM ||
           err == EBADF || err == ETXTBSY;
}

// Copies the size that the source had when opened with the kernel; FALSE with the last error
// on failure, TRUE with done telling whether it went (else the buffered loop goes on from the
// current offsets).
BOOL KernelCopy(int source, AtomicFile& target, off_t size, bool& done, Progress& progress) {
    done = false;
    bool first = true;
    const std::size_t chunk = progress.routine != nullptr ? kReportedChunk : kKernelChunk;
    for (off_t copied = 0;;) {
        const ssize_t n = copy_file_range(source, nullptr, target.Descriptor(), nullptr, chunk, 0);
        if (n > 0) {
            first = false;
            copied += n;
            target.Wrote(static_cast<std::size_t>(n));
            if (!progress.Add(n)) {
                return FALSE;
            }
            if (copied >= size) {
                done = true;
                return TRUE;
            }
            continue;
        }
        if (n == 0) {
            // Some file systems report 0 for files they cannot copy this way (sizes of 0 in
            // /proc); only an end after data is trusted.
            done = !first;
            return TRUE;
        }
        if (errno == EINTR) {
            continue;
        }
        if (KernelCopyUnsupported(errno)) {
            return TRUE;
        }
        return Fail(ErrorFromErrno(errno));
    }
}

// Reads to the end of the source. With a size, each read asks one byte more than is left of
// it, so that a short answer tells the end without a read of nothing: whatever else the file
// holds then is the content check's to find.
BOOL BufferedCopy(int source, AtomicFile& target, Progress& progress,
                  std::optional<std::int64_t> size = std::nullopt) {
    // A small file of a known size is read on the stack: a heap block of the whole buffer's
    // size would be an mmap of its own for every small file.
    char small[kSmallPiece];
    std::unique_ptr<char[]> large;
    std::size_t capacity = kSmallPiece;
    char* buffer = small;
    if (!size || *size >= std::int64_t(kSmallPiece)) {
        large = std::make_unique<char[]>(kBufferSize);
        capacity = kBufferSize;
        buffer = large.get();
    }
    for (std::int64_t done = 0;;) {
        const std::size_t asked =
            size ? std::size_t(std::min<std::int64_t>(capacity, *size - done + 1)) : capacity;
        const ssize_t n = read(source, buffer, asked);
        if (n == 0) {
            return TRUE;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(ReadError(errno));
        }
        if (!target.Write(buffer, static_cast<std::size_t>(n)) || !progress.Add(n)) {
            return FALSE;
        }
        done += n;
        if (size && std::size_t(n) < asked) {
            return TRUE;
        }
    }
}

// Under a content check a file of at least this size is hashed on a thread of its own, a piece
// at a time, while the writer writes each piece and reads the next: SHA-256 takes longer than
// the copy, so the two side by side cost the hash alone, not both one after the other.
constexpr std::int64_t kOverlappedHashFrom = std::int64_t{4} << 20;
constexpr std::size_t kHashedPiece = std::size_t{256} << 10;
constexpr std::size_t kHashedPieces = 4;

// The pieces of one file, read in turn into a ring of buffers and hashed in order on a thread of
// its own; a buffer is read into again once its piece is hashed.
class OverlappedHash {
  public:
    explicit OverlappedHash(std::unique_ptr<ContentHasher> hasher)
        : m_pHasher(std::move(hasher)),
          m_buffers(std::make_unique<char[]>(kHashedPiece * kHashedPieces)),
          m_thread([this] { Run(); }) {}
    ~OverlappedHash() { Stop(); }
    OverlappedHash(const OverlappedHash&) = delete;
    OverlappedHash& operator=(const OverlappedHash&) = delete;

    // The buffer of the next piece, once it is free.
    char* Next() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_nHanded - m_nHashed < kHashedPieces; });
        return Buffer(m_nHanded);
    }
    // The next piece holds size bytes read: it is hashed in its turn.
    void Hand(std::size_t size) {
        {
            const std::lock_guard lock(m_mutex);
            m_sizes[m_nHanded % kHashedPieces] = size;
            ++m_nHanded;
        }
        m_changed.notify_all();
    }
    // The hasher, once every piece handed is in it.
    std::unique_ptr<ContentHasher> Finish() {
        Stop();
        return std::move(m_pHasher);
    }

  private:
    char* Buffer(std::uint64_t piece) const {
        return m_buffers.get() + (piece % kHashedPieces) * kHashedPiece;
    }
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_nHashed < m_nHanded || m_bEnd; });
            if (m_nHashed == m_nHanded) {
                return;
            }
            const std::uint64_t piece = m_nHashed;
            const std::size_t size = m_sizes[piece % kHashedPieces];
            lock.unlock();
            m_pHasher->Add(std::string_view(Buffer(piece), size));
            lock.lock();
            ++m_nHashed;
            m_changed.notify_all();
        }
    }
    void Stop() {
        if (!m_thread.joinable()) {
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_bEnd = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    std::unique_ptr<ContentHasher> m_pHasher;
    const std::unique_ptr<char[]> m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_nHanded = 0;  // pieces read
    std::uint64_t m_nHashed = 0;  // pieces in the hasher
    std::array<std::size_t, kHashedPieces> m_sizes{};
    bool m_bEnd = false;
    std::thread m_thread;  // last: it starts once the rest is made
};

// BufferedCopy of a file of size bytes under a content check, its hash on a thread beside the
// copy; each read asks one byte more than is left, as there.
BOOL OverlappedCopy(int source, AtomicFile& target, Progress& progress, std::int64_t size) {
    std::unique_ptr<ContentHasher> hasher = target.TakeHasher();
    if (!hasher) {
        return BufferedCopy(source, target, progress, size);
    }
    OverlappedHash hash(std::move(hasher));
    for (std::int64_t done = 0;;) {
        char* buffer = hash.Next();
        const std::size_t asked =
            std::size_t(std::min<std::int64_t>(kHashedPiece, size - done + 1));
        const ssize_t n = read(source, buffer, asked);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(ReadError(errno));
        }
        hash.Hand(static_cast<std::size_t>(n));
        if (!target.Write(buffer, static_cast<std::size_t>(n)) || !progress.Add(n)) {
            return FALSE;
        }
        done += n;
        if (std::size_t(n) < asked) {
            break;
        }
    }
    target.GiveHasher(hash.Finish());
    return TRUE;
}

// A folder or a read-only file in the target's place is never replaced.
BOOL CheckTarget(const std::string& host, BOOL failIfExists) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) {
        return TRUE;
    }
    if (failIfExists) {
        return Fail(ERROR_FILE_EXISTS);
    }
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    return TRUE;
}

// Fills out from the open source in, whose status is st, and commits it with mode.
BOOL FillAndCommit(int in, const struct stat& st, AtomicFile& out, mode_t mode,
                   LPPROGRESS_ROUTINE routine, void* data, std::int64_t& written) {
    Progress progress{routine, data, st.st_size};
    if (!progress.Add(0)) {
        return FALSE;
    }
    bool done = false;
    // Under a content check the bytes pass through the writer, which hashes them as they go:
    // one pass over them instead of a copy and a read back.
    const bool checked = detail::CheckingContent();
    if (st.st_size > 0 && !checked && !KernelCopy(in, out, st.st_size, done, progress)) {
        return FALSE;
    }
    if (checked && st.st_size >= kOverlappedHashFrom) {
        if (!OverlappedCopy(in, out, progress, st.st_size)) {
            return FALSE;
        }
    } else if (!done &&
               !BufferedCopy(in, out, progress,
                             checked ? std::optional<std::int64_t>(st.st_size) : std::nullopt)) {
        return FALSE;
    }
    written = progress.done;
    return out.Commit(&st.st_mtim, mode);
}

}  // namespace

BOOL CopyFile(const char* existingPath, const char* newPath, BOOL failIfExists) {
    return CopyFileEx(existingPath, newPath, nullptr, nullptr,
                      failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

BOOL CopyFileEx(const char* existingPath, const char* newPath, LPPROGRESS_ROUTINE routine,
                void* data, DWORD copyFlags) {
    const BOOL failIfExists = (copyFlags & COPY_FILE_FAIL_IF_EXISTS) != 0 ? TRUE : FALSE;
    if (existingPath == nullptr || newPath == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The source path's errors come first.
    const std::optional<detail::FullPath> source = detail::FullWindowsPath(existingPath);
    const std::optional<detail::ResolvedPath> target =
        source ? detail::ResolveWindowsPath(newPath) : std::nullopt;
    if (!source || !target) {
        return FALSE;
    }
    struct stat st;
    std::string sourceHost;
    const FileDescriptor in(detail::OpenRegularFileAt(*source, st, sourceHost));
    // A target that its lookup just found missing needs no second look.
    if (in.Get() < 0 || (!target->missing && !CheckTarget(target->host, failIfExists))) {
        return FALSE;
    }
    const std::string folder = detail::HostParent(target->host);
    const detail::FolderStamp before =
        target->missing && target->folder.valid ? target->folder : detail::StampOf(folder);
    AtomicFile out;
    if (!out.Open(target->host, target->missing, &before)) {
        return FALSE;
    }
    std::int64_t written = 0;
    if (!FillAndCommit(in.Get(), st, out, InstalledFileMode(st.st_mode), routine, data, written)) {
        return FALSE;
    }
    detail::NoteNameAdded(folder, detail::HostBaseName(target->host), before,
                          out.FolderStampAfterCommit());
    return TRUE;
}

BOOL CopyListedFile(const char* sourceName, TargetFolder& folder, const TargetEntry& target,
                    LPPROGRESS_ROUTINE routine, void* data) {
    if (sourceName == nullptr || !folder.IsOpen()) {
        return Fail(sourceName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    }
    struct stat st;
    int err = 0;
    const FileDescriptor in(OpenIfRegular(sourceName, st, err));
    if (!in.IsOpen()) {
        return Fail(err == 0        ? ERROR_ACCESS_DENIED
                    : err == ENOENT ? ERROR_FILE_NOT_FOUND
                                    : ErrorFromErrno(err));
    }
    std::int64_t written = 0;
    return CopyOpenFile(in.Get(), st, folder, target, routine, data, written);
}

BOOL CopyOpenFile(int source, const struct stat& st, TargetFolder& folder,
                  const TargetEntry& target, LPPROGRESS_ROUTINE routine, void* data,
                  std::int64_t& written) {
    written = 0;
    if (!folder.IsOpen()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    if (!CopyOpenFileInto(source, st, SlotFor(folder, target), routine, data, written)) {
        return FALSE;
    }
    folder.NoteAdded(target.name);
    return TRUE;
}

BOOL CopyOpenFileInto(int source, const struct stat& st, const TargetSlot& slot,
                      LPPROGRESS_ROUTINE routine, void* data, std::int64_t& written) {
    written = 0;
    if (!slot.folder) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    const TargetEntry& target = slot.entry;
    const struct stat& existing = target.st;
    if (target.exists && (S_ISDIR(existing.st_mode) ||
                          (S_ISREG(existing.st_mode) && (existing.st_mode & S_IWUSR) == 0))) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // The owner may write the copy, as once a separate change of its attributes made sure.
    const mode_t mode = InstalledFileMode(st.st_mode) | S_IWUSR;
    AtomicFile out;
    return out.OpenIn(slot.folder, slot.host, target.name, mode) &&
           FillAndCommit(source, st, out, mode, routine, data, written);
}

}  // namespace win
