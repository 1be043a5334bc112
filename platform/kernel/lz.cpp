#include "platform/kernel/lz.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/szdd.h"
#include "platform/kernel/target_folder.h"

namespace win {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// What one handle stands for: a source opened for reading, or a target being written.
struct LzFile {
    bool isSource = true;
    bool used = false;  // a source is read and a target filled by one LZCopy only
    int fd = -1;
    bool compressed = false;
    szdd::Decoder decoder;
    std::vector<std::uint8_t> prefix;  // bytes read with the header and not yet used
    struct timespec lastWrite = {};
    mode_t sourceMode = 0;
    std::int64_t sourceSize = 0;
    AtomicFile target;
    // A target's folder as it was before the file was added, for the name cache.
    std::string folder;
    std::string name;
    detail::FolderStamp folderBefore;
    std::mutex mutex;

    ~LzFile() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Handles are indexes into this table; a closed handle's slot is given out again.
class HandleTable {
  public:
    INT Add(std::shared_ptr<LzFile> file) {
        std::lock_guard lock(m_mutex);
        auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
        if (free != m_slots.end()) {
            *free = std::move(file);
            return INT(free - m_slots.begin());
        }
        m_slots.push_back(std::move(file));
        return INT(m_slots.size() - 1);
    }
    std::shared_ptr<LzFile> Get(INT handle) {
        std::lock_guard lock(m_mutex);
        return handle >= 0 && std::size_t(handle) < m_slots.size() ? m_slots[handle] : nullptr;
    }
    std::shared_ptr<LzFile> Take(INT handle) {
        std::lock_guard lock(m_mutex);
        if (handle < 0 || std::size_t(handle) >= m_slots.size()) {
            return nullptr;
        }
        return std::exchange(m_slots[handle], nullptr);
    }

  private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<LzFile>> m_slots;
};

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

// Reads what one read gives (fewer than size bytes at the end of a file); -1 on a read error.
// The decoder takes any piece, and stops at the header's length without asking for more.
ssize_t ReadSome(int fd, std::uint8_t* data, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, data, size);
        if (n >= 0 || errno != EINTR) {
            if (n < 0) {
                SetLastError(ErrorFromErrno(errno));
            }
            return n;
        }
    }
}

// Reads until at least minimum bytes (or the end of the file) are in, at most size; -1 on a read
// error.
ssize_t ReadAtLeast(int fd, std::uint8_t* data, std::size_t size, std::size_t minimum) {
    std::size_t done = 0;
    while (done < minimum) {
        const ssize_t n = ReadSome(fd, data + done, size - done);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    return ssize_t(done);
}

void Record(OFSTRUCT* record, const std::optional<std::string>& hostPath, INT result) {
    if (record == nullptr) {
        return;
    }
    record->cBytes = sizeof(OFSTRUCT);
    record->nErrCode = result < 0 ? WORD(GetLastError()) : 0;
    std::string path = hostPath ? WindowsPath(*hostPath) : std::string();
    if (path.size() < sizeof record->szPathName) {
        std::memcpy(record->szPathName, path.c_str(), path.size() + 1);
    }
}

// Takes the open source's facts and reads its header; 0 or a negative error.
INT ReadHeader(LzFile& file, const struct stat& st) {
    file.lastWrite = st.st_mtim;
    file.sourceMode = st.st_mode;
    file.sourceSize = std::int64_t(st.st_size);
    // The first read takes the header and as much after it as a piece holds: a small file is
    // read whole by it.
    file.prefix.resize(kReadChunk);
    const ssize_t n =
        ReadAtLeast(file.fd, file.prefix.data(), file.prefix.size(), szdd::kHeaderSize);
    if (n < 0) {
        return LZERROR_READ;
    }
    file.prefix.resize(std::size_t(n));
    const std::span<const std::uint8_t> head(
        file.prefix.data(), std::min(file.prefix.size(), std::size_t(szdd::kHeaderSize)));
    file.compressed = szdd::HasMagic(head);
    if (!file.compressed) {
        return 0;  // any other file is copied as it is, from its first byte
    }
    if (szdd::Result r = file.decoder.ReadHeader(head); r != szdd::Result::Ok) {
        bool unknownMode = r == szdd::Result::UnknownMode;
        SetLastError(unknownMode ? ERROR_INVALID_PARAMETER : ERROR_READ_FAULT);
        return unknownMode ? LZERROR_UNKNOWNALG : LZERROR_READ;
    }
    file.prefix.erase(file.prefix.begin(), file.prefix.begin() + std::ptrdiff_t(head.size()));
    return 0;
}

INT OpenSource(const char* fileName, std::optional<std::string>& hostPath) {
    auto file = std::make_shared<LzFile>();
    // Only regular files are expanded; a pipe would block the open until a writer comes.
    struct stat st;
    const std::optional<detail::FullPath> full = detail::FullWindowsPath(fileName);
    if (!full) {
        return LZERROR_BADINHANDLE;
    }
    hostPath.emplace();
    file->fd = detail::OpenRegularFileAt(*full, st, *hostPath);
    if (file->fd < 0) {
        return LZERROR_BADINHANDLE;
    }
    const INT header = ReadHeader(*file, st);
    return header < 0 ? header : Handles().Add(std::move(file));
}

INT OpenTarget(const detail::ResolvedPath& resolved) {
    const std::string& hostPath = resolved.host;
    auto file = std::make_shared<LzFile>();
    file->isSource = false;
    // As for a plain copy: a name that its lookup just found missing brings the folder's stamp.
    file->folder = detail::HostParent(hostPath);
    file->name = detail::HostBaseName(hostPath);
    file->folderBefore =
        resolved.missing && resolved.folder.valid ? resolved.folder : detail::StampOf(file->folder);
    // A read-only file is not replaced, as by the plain copy; the lookup may know already.
    struct stat st = resolved.entry;
    if (!resolved.missing && (resolved.found || lstat(hostPath.c_str(), &st) == 0) &&
        S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return LZERROR_BADOUTHANDLE;
    }
    // Nothing at the target's name changes before the expansion has succeeded.
    if (!file->target.Open(hostPath, resolved.missing, &file->folderBefore)) {
        return LZERROR_BADOUTHANDLE;
    }
    return Handles().Add(std::move(file));
}

// Tells a progress routine how much of the source has been read, once a MiB more has been since
// it was last told: a bar moves and a cancel is seen within a large file (about a second of a
// slow drive's reading), without a call per piece.
class SourceProgress {
  public:
    SourceProgress(LPPROGRESS_ROUTINE routine, void* data, std::int64_t total)
        : m_pfnRoutine(routine), m_pData(data), m_nTotal(total) {}

    // False when the routine asks to stop.
    bool Read(std::int64_t bytes) {
        m_nRead += bytes;
        if (m_pfnRoutine == nullptr || m_nRead - m_nTold < kReportEvery) {
            return true;
        }
        m_nTold = m_nRead;
        return m_pfnRoutine(m_nTotal, m_nRead, m_pData) != PROGRESS_CANCEL;
    }

  private:
    static constexpr std::int64_t kReportEvery = std::int64_t{1} << 20;
    LPPROGRESS_ROUTINE m_pfnRoutine;
    void* m_pData;
    std::int64_t m_nTotal;
    std::int64_t m_nRead = szdd::kHeaderSize;
    std::int64_t m_nTold = 0;
};

// Ends an expansion or copy that the progress routine stopped.
std::int64_t Stopped() {
    SetLastError(ERROR_REQUEST_ABORTED);
    return LZERROR_WRITE;
}

// Expands one piece of input into the target; false when a write failed.
bool ExpandPiece(szdd::Decoder& decoder, std::span<const std::uint8_t> piece, AtomicFile& target,
                 std::int64_t& written) {
    while (!piece.empty() && !decoder.Done()) {
        const std::span<const std::uint8_t> out = decoder.Decode(piece);
        if (!target.Write(out.data(), out.size())) {
            return false;
        }
        written += std::int64_t(out.size());
    }
    return true;
}

// The expanded size, or a negative error.
std::int64_t ExpandInto(LzFile& source, AtomicFile& target, SourceProgress& progress) {
    std::int64_t written = 0;
    // What the header's read took beyond the header comes first.
    if (!progress.Read(std::int64_t(source.prefix.size()))) {
        return Stopped();
    }
    if (!ExpandPiece(source.decoder, source.prefix, target, written)) {
        return LZERROR_WRITE;
    }
    std::vector<std::uint8_t> input;
    while (!source.decoder.Done()) {
        input.resize(kReadChunk);
        ssize_t n = ReadSome(source.fd, input.data(), input.size());
        if (n < 0) {
            return LZERROR_READ;
        }
        if (n == 0) {
            break;
        }
        if (!progress.Read(n)) {
            return Stopped();
        }
        if (!ExpandPiece(source.decoder, {input.data(), std::size_t(n)}, target, written)) {
            return LZERROR_WRITE;
        }
    }
    if (source.decoder.Finish() != szdd::Result::Ok) {
        SetLastError(ERROR_READ_FAULT);  // the input ended before the header's length
        return LZERROR_READ;
    }
    return written;
}

std::int64_t CopyInto(LzFile& source, AtomicFile& target, SourceProgress& progress) {
    const std::int64_t beyondHeader =
        std::max<std::int64_t>(0, std::int64_t(source.prefix.size()) - szdd::kHeaderSize);
    if (!progress.Read(beyondHeader)) {
        return Stopped();
    }
    if (!target.Write(source.prefix.data(), source.prefix.size())) {
        return LZERROR_WRITE;
    }
    std::int64_t written = std::int64_t(source.prefix.size());
    std::vector<std::uint8_t> buffer(kReadChunk);
    for (;;) {
        ssize_t n = ReadFull(source.fd, buffer.data(), buffer.size());
        if (n < 0) {
            return LZERROR_READ;
        }
        if (n == 0) {
            return written;
        }
        if (!progress.Read(n)) {
            return Stopped();
        }
        if (!target.Write(buffer.data(), std::size_t(n))) {
            return LZERROR_WRITE;
        }
        written += n;
    }
}

// Expands or copies the source into the target and commits it; the bytes written or a negative
// error.
LONG Transfer(LzFile& source, AtomicFile& target, LPPROGRESS_ROUTINE routine, void* data) {
    SourceProgress progress(routine, data, source.sourceSize);
    const std::int64_t result = source.compressed ? ExpandInto(source, target, progress)
                                                  : CopyInto(source, target, progress);
    if (result < 0) {
        target.Abort();
        return LONG(result);
    }
    // Committed here, not at LZClose, so that a failed rename is this call's result.
    if (!target.Commit(&source.lastWrite, InstalledFileMode(source.sourceMode))) {
        return LZERROR_WRITE;
    }
    return LONG(std::min<std::int64_t>(result, std::numeric_limits<LONG>::max()));
}

LONG Copy(INT sourceHandle, INT targetHandle, LPPROGRESS_ROUTINE routine, void* data) {
    std::shared_ptr<LzFile> source = Handles().Get(sourceHandle);
    std::shared_ptr<LzFile> target = Handles().Get(targetHandle);
    if (!source || !source->isSource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return LZERROR_BADINHANDLE;
    }
    if (!target || target->isSource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return LZERROR_BADOUTHANDLE;
    }
    std::scoped_lock lock(source->mutex, target->mutex);
    if (source->used || target->used) {
        SetLastError(ERROR_INVALID_HANDLE);
        return source->used ? LZERROR_BADINHANDLE : LZERROR_BADOUTHANDLE;
    }
    source->used = target->used = true;
    const LONG result = Transfer(*source, target->target, routine, data);
    if (result >= 0) {
        // The next lookup in this folder need not list it again for the name just added.
        detail::NoteNameAdded(target->folder, target->name, target->folderBefore,
                              target->target.FolderStampAfterCommit());
    }
    return result;
}

// The expansion of a source whose header is read into the slot's folder, committed there.
LONG Expand(LzFile& source, const struct stat& st, const TargetSlot& slot,
            LPPROGRESS_ROUTINE progress, void* data) {
    AtomicFile out;
    if (!out.OpenIn(slot.folder, slot.host, slot.entry.name, InstalledFileMode(st.st_mode))) {
        return LZERROR_BADOUTHANDLE;
    }
    return Transfer(source, out, progress, data);
}

DWORD OpenError(int err) {
    return err == 0        ? ERROR_ACCESS_DENIED
           : err == ENOENT ? ERROR_FILE_NOT_FOUND
                           : ErrorFromErrno(err);
}

}  // namespace

INT LZOpenFile(const char* fileName, OFSTRUCT* reOpenBuffer, WORD style) {
    std::optional<std::string> hostPath;
    INT result = LZERROR_BADVALUE;
    try {
        if (fileName == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
        } else if ((style & OF_CREATE) != 0 && (style & ~(OF_CREATE | OF_WRITE)) == 0) {
            std::optional<detail::ResolvedPath> resolved = detail::ResolveWindowsPath(fileName);
            if (resolved) {
                hostPath = resolved->host;
            }
            result = resolved ? OpenTarget(*resolved) : LZERROR_BADOUTHANDLE;
        } else if (style == OF_READ) {
            result = OpenSource(fileName, hostPath);
        } else {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        result = LZERROR_GLOBALLOC;
    }
    Record(reOpenBuffer, hostPath, result);
    return result;
}

LONG LZCopy(INT source, INT destination) {
    return LZCopyEx(source, destination, nullptr, nullptr);
}

LONG LZCopyEx(INT source, INT destination, LPPROGRESS_ROUTINE progress, void* data) {
    try {
        return Copy(source, destination, progress, data);
    } catch (const std::bad_alloc&) {
        if (auto target = Handles().Get(destination); target && !target->isSource) {
            target->target.Abort();
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return LZERROR_GLOBALLOC;
    }
}

LONG LZCopyListedFile(const char* sourceName, TargetFolder& folder, const TargetEntry& target,
                      LPPROGRESS_ROUTINE progress, void* data) {
    if (sourceName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return LZERROR_BADINHANDLE;
    }
    struct stat st;
    int err = 0;
    const FileDescriptor source(OpenIfRegular(sourceName, st, err));
    if (!source.IsOpen()) {
        SetLastError(OpenError(err));
        return LZERROR_BADINHANDLE;
    }
    return LZCopyOpenFile(source.Get(), st, folder, target, progress, data);
}

LONG LZCopyOpenFile(int sourceFd, const struct stat& st, TargetFolder& folder,
                    const TargetEntry& target, LPPROGRESS_ROUTINE progress, void* data) {
    try {
        const LONG result =
            LZCopyOpenFileInto(sourceFd, st, SlotFor(folder, target), progress, data);
        if (result >= 0) {
            folder.NoteAdded(target.name);
        }
        return result;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return LZERROR_GLOBALLOC;
    }
}

LONG LZCopyOpenFileInto(int sourceFd, const struct stat& st, const TargetSlot& slot,
                        LPPROGRESS_ROUTINE progress, void* data) {
    try {
        LzFile source;
        // The caller's descriptor, read where it stands and left to the caller to close.
        source.fd = sourceFd;
        struct Lent {
            LzFile& file;
            ~Lent() { file.fd = -1; }
        } lent{source};
        if (const INT header = ReadHeader(source, st); header < 0) {
            return header;
        }
        // A folder or a read-only file in the target's place is not replaced.
        const mode_t existing = slot.entry.st.st_mode;
        if (slot.entry.exists &&
            (S_ISDIR(existing) || (S_ISREG(existing) && (existing & S_IWUSR) == 0))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return LZERROR_BADOUTHANDLE;
        }
        if (!slot.folder) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return LZERROR_BADOUTHANDLE;
        }
        return Expand(source, st, slot, progress, data);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return LZERROR_GLOBALLOC;
    }
}

void LZClose(INT handle) {
    // The last reference closes the file; an uncommitted target takes its temporary file along.
    Handles().Take(handle);
}

}  // namespace win
