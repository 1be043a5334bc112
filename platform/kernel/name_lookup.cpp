// Timestamps of a folder change whenever an entry is added, removed or renamed. Two changes
// within one tick of a coarse clock look alike, so a listing can miss a name that another
// process added in the same instant; names written exactly never depend on the cache.
#include "platform/kernel/name_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/source_tree.h"
#include "platform/kernel/unicode.h"

namespace win::detail {

namespace {

// A folder pushed out of the cache costs one more read when it is next asked for, not a wrong
// answer.
constexpr std::size_t kMaxFolders = 32;

// One folder's names as read while it had this stamp. The map goes from the name in upper case to
// the spelling on disk, so a lookup is a hash probe and not a scan. lastUse is the cache's clock
// at the last lookup.
struct Listing {
    FolderStamp stamp;
    std::unordered_map<std::string, std::string> byUpperName;
    std::uint64_t lastUse = 0;
};

// The mutex guards every field and is held while a folder is read, so threads that ask for the
// same unchanged folder share one read. clock counts lookups, not time, and only orders the
// listings by use.
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, Listing> folders;
    std::uint64_t clock = 0;
    std::uint64_t listings = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Entries that differ only in case share one key, and the smaller in byte order wins: of "ReadMe"
// and "README" the map keeps "README", whichever the folder gives first.
void AddName(Listing& listing, const std::string& name) {
    auto [it, added] = listing.byUpperName.emplace(UpperUtf8(name), name);
    if (!added && name < it->second) {
        it->second = name;
    }
}

// Through the open folder when there is one, so that the listing is of the folder held.
bool ReadListing(const std::string& folder, int folderFd, Listing& listing) {
    // Opened here only when the caller gave no folder; otherwise this holds -1 and does not own
    // the caller's descriptor.
    const FileDescriptor byPath(
        folderFd < 0 ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    std::vector<std::string> names;
    if ((folderFd < 0 && !byPath.IsOpen()) ||
        ReadFolderNames(folderFd < 0 ? byPath.Get() : folderFd, names) != 0) {
        return false;
    }
    listing.byUpperName.clear();
    for (const std::string& name : names) {
        if (name != "." && name != "..") {
            AddName(listing, name);
        }
    }
    return true;
}

// Needs at least one listing, since erasing end() is undefined; the caller comes here only with a
// full cache.
void EvictOldest(Cache& cache) {
    auto oldest = cache.folders.begin();
    for (auto it = cache.folders.begin(); it != cache.folders.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse) {
            oldest = it;
        }
    }
    cache.folders.erase(oldest);
}

}  // namespace

// The change time is compared too, because a program can set the modification time back but not
// the change time.
bool operator==(const FolderStamp& a, const FolderStamp& b) {
    return a.valid == b.valid && a.device == b.device && a.inode == b.inode &&
           SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

FolderStamp StampOf(const std::string& hostFolder) {
    struct stat st;
    if (stat(hostFolder.c_str(), &st) != 0) {
        return {};
    }
    return StampFrom(st);
}

FolderStamp StampFrom(const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) {
        return {};
    }
    return {true, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

std::optional<std::string> FindNameIgnoringCase(const std::string& hostFolder,
                                                std::string_view name) {
    return FindNameIgnoringCase(hostFolder, StampOf(hostFolder), name);
}

std::optional<std::string> FindNameIgnoringCase(const std::string& hostFolder,
                                                const FolderStamp& stamp, std::string_view name) {
    return FindNameIgnoringCaseIn(-1, hostFolder, stamp, name);
}

std::optional<std::string> FindNameIgnoringCaseIn(int folderFd, const std::string& hostFolder,
                                                  const FolderStamp& stamp, std::string_view name) {
    if (!stamp.valid) {
        return std::nullopt;
    }
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.folders.find(hostFolder);
    // The stamp was taken before the folder is read. A name added in between leaves the listing
    // with the older stamp, so the next lookup sees a difference and reads again.
    if (it == cache.folders.end() || !(it->second.stamp == stamp)) {
        Listing listing;
        listing.stamp = stamp;
        if (!ReadListing(hostFolder, folderFd, listing)) {
            return std::nullopt;
        }
        ++cache.listings;
        // Replacing a stale listing does not make the cache grow, so only a folder new to it
        // pushes another out.
        if (it == cache.folders.end() && cache.folders.size() >= kMaxFolders) {
            EvictOldest(cache);
        }
        it = cache.folders.insert_or_assign(hostFolder, std::move(listing)).first;
    }
    it->second.lastUse = ++cache.clock;
    const auto& names = it->second.byUpperName;
    auto found = names.find(UpperUtf8(name));
    if (found == names.end() && !IsValidUtf8(name)) {
        // An 8-bit name is matched as it is shown (Windows-1252): "Donn\xE9es" finds "Données".
        found = names.find(UpperUtf8(DisplayText(name)));
    }
    if (found == names.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::uint64_t FolderListingsRead() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    return cache.listings;
}

void NoteNameAdded(const std::string& hostFolder, const std::string& name,
                   const FolderStamp& before, const FolderStamp& after) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const auto it = cache.folders.find(hostFolder);
    // A listing that was not current before the change may lack other names too. It keeps its old
    // stamp, so a lookup with the folder's present one replaces it.
    if (it == cache.folders.end() || !before.valid || !(it->second.stamp == before)) {
        return;
    }
    const FolderStamp now = after.valid ? after : StampOf(hostFolder);
    if (!now.valid) {
        cache.folders.erase(it);
        return;
    }
    it->second.stamp = now;
    AddName(it->second, name);
}

}  // namespace win::detail
