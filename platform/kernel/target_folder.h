#pragma once
// A folder that a copy writes many files into, opened once: every lookup, listing, unnamed file
// and link below it is made relative to the open folder, so no file's copy looks up the folder's
// whole path again, and a folder swapped for a link meanwhile is never written through. A folder
// below another is created and opened relative to it. A link met on the way, in the
// destination's path or in a folder's place, is followed only when its owner is this user or
// root: another user's link could lead the files anywhere that user chose.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/files.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/types.h"

namespace win {

// What the folder holds under a name, found as written or else without regard to case.
struct TargetEntry {
    bool exists = false;
    std::string name;     // the name it has in the folder; the asked one when missing
    struct stat st = {};  // lstat of it, when it exists
};

class TargetFolder {
  public:
    // Opens the folder that a Windows path names; IsOpen() is false when it cannot be opened.
    explicit TargetFolder(const std::string& windowsPath);
    // The folder held by folder, named host.
    TargetFolder(std::shared_ptr<const FileDescriptor> folder, std::string host);

    // The folder that a Windows path names, each folder of the path created where it is missing
    // and opened relative to the one above it (made here when this call created it). Null with
    // the platform's error; refusedLink gets the host path of another user's link that stopped
    // it.
    static std::unique_ptr<TargetFolder> OpenDestination(const std::string& windowsPath,
                                                         DWORD& error, std::string& refusedLink);
    // The folder name in this one (found as Find finds it), created when missing (created then
    // set), never through a link but one of this user's or root's. Null with the platform's error,
    // refusedLink as above.
    std::unique_ptr<TargetFolder> OpenSubfolder(const std::string& name, DWORD& error,
                                                bool& created, std::string& refusedLink);
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    bool IsOpen() const { return m_pFolder != nullptr; }
    const std::string& Host() const { return m_strHost; }
    const std::shared_ptr<const FileDescriptor>& Descriptor() const { return m_pFolder; }

    // One lookup of the name as written; only a miss asks the folder's cached listing.
    TargetEntry Find(const std::string& name);
    // This process has just given the folder the entry name: the cached listing learns it.
    void NoteAdded(const std::string& name);
    // Before the first file is written here: the stale temporary files of a killed run go.
    void SweepOnce();

  private:
    std::string m_strHost;
    std::shared_ptr<const FileDescriptor> m_pFolder;
    // The folder's stamp when a lookup without regard to case first needed its listing. The
    // listing and the names added here are trusted while this object writes the folder: a name
    // that another process adds meanwhile is found only by the lookup as written.
    detail::FolderStamp m_stamp;
    bool m_bSwept = false;
    // This run made the folder: its names are those its listing held at the first lookup and
    // those added here since, so a name is not looked up on the disk before the listing answers.
    bool m_bMadeHere = false;
};

// What the writer of one file's bytes needs of its target, on any thread: the folder held open,
// its host path and the entry Find gave. The folder object itself stays with its thread.
struct TargetSlot {
    std::shared_ptr<const FileDescriptor> folder;
    std::string host;
    TargetEntry entry;
};
// The slot of target in folder, once the folder's stale temporary files are gone.
TargetSlot SlotFor(TargetFolder& folder, const TargetEntry& target);

// CopyFileEx of sourceName, a single name of the current directory, to the entry target of
// folder, which Find has just given: a folder or a read-only file there is not replaced. The
// unnamed file gets its final mode (the installed mode with the owner's write bit) when it is
// opened.
BOOL CopyListedFile(const char* sourceName, TargetFolder& folder, const TargetEntry& target,
                    LPPROGRESS_ROUTINE progress, void* data);
// The same from source, a regular file open for reading whose status is st; written gets the
// bytes written.
BOOL CopyOpenFile(int source, const struct stat& st, TargetFolder& folder,
                  const TargetEntry& target, LPPROGRESS_ROUTINE progress, void* data,
                  std::int64_t& written);
// The same into the slot, callable from any thread; the caller tells the folder of the name.
BOOL CopyOpenFileInto(int source, const struct stat& st, const TargetSlot& target,
                      LPPROGRESS_ROUTINE progress, void* data, std::int64_t& written);

namespace detail {

// Opens the folder at path (relative to at, or absolute), creating each missing folder when
// create is set, without following a link but one owned by this user or root. -1 with err the
// errno; refused gets the path of a link refused for its owner (err EACCES).
int OpenFolderTrusted(int at, const std::string& path, bool create, bool* created, int& err,
                      std::string* refused);

}  // namespace detail

}  // namespace win
