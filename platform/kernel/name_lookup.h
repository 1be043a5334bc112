#pragma once
// Internal: finding a folder's entry by name without regard to case. Listings are cached per
// folder and trusted while the folder's times and inode are unchanged, so a copy into a large
// folder does not read the folder again for every new file.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace win::detail {

struct FolderStamp {
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    struct timespec changed = {};
    friend bool operator==(const FolderStamp&, const FolderStamp&);
};

FolderStamp StampOf(const std::string& hostFolder);
FolderStamp StampFrom(const struct stat& folder);

// The name of an entry of hostFolder equal to name without regard to case (the first in byte
// order when several are), or nullopt. A name that is not UTF-8 also matches the entry that
// holds its text as shown (win::DisplayText), as a Linux tool names a folder.
std::optional<std::string> FindNameIgnoringCase(const std::string& hostFolder,
                                                std::string_view name);
// The same with the folder's stamp, taken by the caller just before.
std::optional<std::string> FindNameIgnoringCase(const std::string& hostFolder,
                                                const FolderStamp& stamp, std::string_view name);

// The same, the listing read through folderFd, the open folder that hostFolder names.
std::optional<std::string> FindNameIgnoringCaseIn(int folderFd, const std::string& hostFolder,
                                                  const FolderStamp& stamp, std::string_view name);

// Tells the cache that this process added name to hostFolder, whose stamp was before just
// ahead of the change; a listing that was current then stays current. A caller that holds the
// folder open gives its stamp after the change, which is otherwise taken through the path, or
// the stamp before once more, to go on trusting the listing while it writes the folder.
void NoteNameAdded(const std::string& hostFolder, const std::string& name,
                   const FolderStamp& before, const FolderStamp& after = {});

// How many times a folder has been listed for the cache in this process: a copy that records
// its names lists a folder once, not once per file.
std::uint64_t FolderListingsRead();

}  // namespace win::detail
