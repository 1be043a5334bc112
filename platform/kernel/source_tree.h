#pragma once
// The source tree, read relative to open folders: the delivery (the folder that holds SETUP.INI)
// is held open for the whole walk, each folder of the tree is held while its entries are read,
// and nothing outside the delivery is read. A link whose target lies outside it is reported,
// never followed; one within it counts as what it leads to. Listings come in the directory
// search's order (by name without regard to case) and keep its loop rule: a folder that is its
// own ancestor is a plain entry without the folder bit.
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/find.h"
#include "platform/kernel/types.h"

namespace win {

// The delivery, held open.
class SourceRoot {
  public:
    // The folder at a host path, relative to the current directory ("." for itself).
    explicit SourceRoot(const std::string& hostPath = ".");
    bool IsOpen() const { return m_fd.IsOpen(); }
    int Get() const { return m_fd.Get(); }
    // Its path as the kernel names it: an absolute link that stays below it is within.
    const std::string& Real() const { return m_strReal; }

  private:
    FileDescriptor m_fd;
    std::string m_strReal;
};

struct SourceEntry {
    WIN32_FIND_DATA data;     // as the directory search reports it
    struct stat own = {};     // the entry itself
    struct stat target = {};  // what a link leads to, the entry itself for any other
    bool link = false;
    bool dangling = false;  // a link that leads nowhere
    bool outside = false;   // a link that leads out of the delivery: never followed
    bool described = true;  // own, target and the record's size and times were read
};

class SourceFolder {
  public:
    // The folder at a host path relative to the current directory, which must lie inside root:
    // else nullopt with ERROR_ACCESS_DENIED and outside set.
    static std::optional<SourceFolder> Open(std::shared_ptr<const SourceRoot> root,
                                            const std::string& hostPath, DWORD& error,
                                            bool* outside = nullptr);

    // A subfolder of this folder; a link is followed only when it stays inside the delivery.
    std::optional<SourceFolder> OpenSub(const std::string& name, DWORD& error,
                                        bool* outside = nullptr) const;
    // Every entry but "." and "..", sorted. False with the platform's error when the folder
    // cannot be listed, also when its listing fails part way. Without withStatus, an entry that
    // the folder says is a regular file is not looked at: its record holds its name and kind
    // alone (size and times 0), for a caller that opens it and reads its status then.
    bool List(std::vector<SourceEntry>& entries, DWORD& error, bool withStatus = true) const;
    // Opens the entry for reading, without blocking: a regular file only. -1 with err the
    // errno (EXDEV: a link that leads outside the delivery; 0: no regular file).
    int OpenFile(const std::string& name, struct stat& st, int& err) const;
    // What the entry is now, a link followed inside the delivery; errno on failure.
    int StatEntry(const std::string& name, struct stat& st) const;

    int Get() const { return m_fd->Get(); }
    const struct stat& Status() const { return m_st; }
    // Below the delivery, "/"-separated, "" for the delivery itself.
    const std::string& Relative() const { return m_strRelative; }

  private:
    using FolderId = std::pair<dev_t, ino_t>;
    SourceFolder() = default;
    std::string RelativeOf(const std::string& name) const;

    std::shared_ptr<const SourceRoot> m_pRoot;
    std::shared_ptr<const FileDescriptor> m_fd;
    struct stat m_st = {};
    std::string m_strRelative;
    std::vector<FolderId> m_ancestors;  // this folder and every one above it on the walk's way
};

namespace detail {

// Opens relative, a path below root, with flags, following a link only where it stays beneath
// root: openat2 with RESOLVE_BENEATH where the kernel has it, else component by component.
// -1 with err the errno (EXDEV: it leads outside).
int OpenBeneath(const SourceRoot& root, const std::string& relative, int flags, int& err);
// The component-by-component resolution alone: each name opened without following it, a link's
// text followed only while it stays beneath root (an absolute one below root's path is within).
int OpenBeneathByComponents(const SourceRoot& root, const std::string& relative, int flags,
                            int& err);

// The path of the open folder below root ("" for root itself), found by climbing from it to
// root, each step's name among its parent's entries; nullopt when it does not lie below root.
// The stand-in for the kernel's names of both where /proc is missing.
std::optional<std::string> PlaceBelowByClimbing(const SourceRoot& root, int folder);

// Every name of the open folder ("." and ".." too), read from its start, with its kind as the
// folder tells it (DT_REG, DT_DIR, DT_LNK, ...; DT_UNKNOWN where it does not) when kinds is
// given. 0, else the errno of the call that failed, also of a read that failed after some names.
int ReadFolderNames(int folderFd, std::vector<std::string>& names,
                    std::vector<unsigned char>* kinds = nullptr);

}  // namespace detail

}  // namespace win
