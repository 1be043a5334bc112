#pragma once
// A folder that a copy writes many files into, opened once by its path: every lookup, unnamed
// file and link below it is made relative to the open folder, so no file's copy looks up the
// folder's whole path again. The sources are single names of the current directory, opened
// relative to it.
#include <sys/stat.h>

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

// CopyFileEx of sourceName, relative to the open sourceFolder (or AT_FDCWD), into the slot:
// CopyListedFile's copy, callable from any thread; the caller tells the folder of the name.
BOOL CopyFileInto(int sourceFolder, const char* sourceName, const TargetSlot& target,
                  LPPROGRESS_ROUTINE progress, void* data);

// CopyFileEx of sourceName, a single name of the current directory, to the entry target of
// folder, which Find has just given: a folder or a read-only file there is not replaced. The
// unnamed file gets its final mode (the installed mode with the owner's write bit) when it is
// opened.
BOOL CopyListedFile(const char* sourceName, TargetFolder& folder, const TargetEntry& target,
                    LPPROGRESS_ROUTINE progress, void* data);

}  // namespace win
