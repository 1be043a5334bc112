#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/kernel/current_dir.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/paths.h"

namespace win {

namespace {

constexpr std::uint64_t kMaxCount = 0xFFFFFFFFu;
// Often enough that little piles up for the final sync of a copy, seldom enough that the
// syncs cost the copy nothing measurable; the first comes sooner, so that a short copy has
// its head start too.
constexpr std::chrono::milliseconds kFirstWriteBack{20};
constexpr std::chrono::milliseconds kWriteBackInterval{100};

// The deepest existing folder of a Windows-form path, or of the current directory for none.
std::optional<std::string> ExistingFolderOf(const char* path) {
    const std::optional<std::string> host =
        path == nullptr ? detail::CurrentHostFolder() : HostPath(path);
    if (!host) {
        return std::nullopt;
    }
    return detail::NearestExistingFolder(*host);
}

// The deepest existing folder of the path, opened for a sync; closed when it could not be.
FileDescriptor OpenExistingFolderOf(const char* path) {
    const std::optional<std::string> folder = ExistingFolderOf(path);
    if (!folder) {
        return FileDescriptor();
    }
    FileDescriptor fd(open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        SetLastError(ErrorFromErrno(errno));
    }
    return fd;
}

void Store(DWORD* out, std::uint64_t value) {
    if (out != nullptr) {
        *out = static_cast<DWORD>(value);
    }
}

}  // namespace

BOOL GetDiskFreeSpace(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* numberOfFreeClusters, DWORD* totalNumberOfClusters) {
    const std::optional<std::string> folder = ExistingFolderOf(rootPath);
    if (!folder) {
        return FALSE;
    }
    struct statvfs fs;
    if (statvfs(folder->c_str(), &fs) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    const std::uint64_t blockSize = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    std::uint64_t sectorSize = blockSize % 512 == 0 ? 512 : blockSize;
    std::uint64_t sectors = blockSize / sectorSize;
    std::uint64_t total = fs.f_blocks;
    std::uint64_t free = fs.f_bavail;
    // Larger clusters until the counts fit their 32 bits, so the free bytes stay exact to a
    // cluster instead of being cut at 16 TiB.
    while (total > kMaxCount && sectors <= kMaxCount / 2) {
        sectors *= 2;
        total /= 2;
        free /= 2;
    }
    if (sectorSize > kMaxCount) {
        sectorSize = kMaxCount;
    }
    Store(sectorsPerCluster, sectors);
    Store(bytesPerSector, sectorSize);
    Store(numberOfFreeClusters, free > kMaxCount ? kMaxCount : free);
    Store(totalNumberOfClusters, total > kMaxCount ? kMaxCount : total);
    return TRUE;
}

BOOL SyncFileSystem(const char* path) {
    const FileDescriptor fd = OpenExistingFolderOf(path);
    if (!fd.IsOpen()) {
        return FALSE;
    }
    if (syncfs(fd.Get()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

struct BackgroundWriteBack::State {
    FileDescriptor folder;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        for (auto interval = kFirstWriteBack;
             !wake.wait_for(lock, interval, [this] { return stopping; });
             interval = kWriteBackInterval) {
            lock.unlock();
            syncfs(folder.Get());  // only a head start: its failure is the final sync's to report
            lock.lock();
        }
    }
};

BackgroundWriteBack::BackgroundWriteBack(const char* path) {
    FileDescriptor fd = OpenExistingFolderOf(path);
    if (!fd.IsOpen()) {
        return;
    }
    auto state = std::make_unique<State>();
    state->folder = std::move(fd);
    try {
        state->thread = std::thread([raw = state.get()] { raw->Run(); });
    } catch (const std::system_error&) {
        return;  // no thread to spare: the copy goes on, and the final sync does all the work
    }
    m_pState = std::move(state);
}

BackgroundWriteBack::~BackgroundWriteBack() {
    if (!m_pState) {
        return;
    }
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->stopping = true;
    }
    m_pState->wake.notify_one();
    m_pState->thread.join();
}

}  // namespace win
