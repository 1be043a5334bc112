#pragma once
// Crash-safe writing of one file: a temporary file in the target's own folder (unnamed where the
// file system offers that, else created exclusively, owner-only, with a dot name that says what
// it is) is filled, given its time and permission bits, and renamed over the target only by
// Commit. Destroyed uncommitted, it removes the temporary file. Every write and the close are
// checked. Stale temporary files that an earlier, killed run left in the folder are removed
// when a new one is opened there.
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>

#include "platform/kernel/content_hash.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/types.h"

namespace win {

// The mode of an installed file: read and write for all, execute where the source had it, less
// the umask of the process (read once, without changing it).
mode_t InstalledFileMode(mode_t sourceMode);

class AtomicFile;

// While a CommitTurn lives on a thread, every file that thread commits is handed over whole to
// take(context, file), just before it would take its name: Commit then succeeds, and the turn's
// owner names the file later with Name, on any thread, in its own order, or gives it up by
// dropping it (its target left as it was). Writers on several threads so name their files in
// the order they were handed out without waiting for one another.
class CommitTurn {
  public:
    using Take = void (*)(void* context, std::unique_ptr<AtomicFile> file);
    CommitTurn(Take take, void* context);
    ~CommitTurn();
    CommitTurn(const CommitTurn&) = delete;
    CommitTurn& operator=(const CommitTurn&) = delete;

  private:
    Take m_take;
    void* m_pContext;
    const CommitTurn* m_pOuter;
    friend class AtomicFile;
};

class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens a temporary file beside hostTarget. FALSE and the last error on failure. A caller
    // whose lookup has just found the target missing says so, sparing the look for a folder
    // in its place.
    // A caller that has just taken the stamp of the target's folder by its path gives it: the
    // file is then made and named relative to that folder, opened once for many files.
    BOOL Open(const std::string& hostTarget, bool targetKnownMissing = false,
              const detail::FolderStamp* folderStamp = nullptr);
    // Opens a temporary file for name in the open folder hostFolder, whose caller has just
    // found no folder at that name and has swept the folder's stale temporary files. An unnamed
    // file gets mode here (Commit then leaves the mode alone); a named one gets it at Commit.
    BOOL OpenIn(const std::shared_ptr<const FileDescriptor>& folder, const std::string& hostFolder,
                const std::string& name, mode_t mode);
    int Descriptor() const { return m_hFile; }
    // Writes all bytes, looping on short writes. FALSE and the last error (112 when full).
    BOOL Write(const void* data, std::size_t size);
    // Counts bytes that the caller wrote through Descriptor() at the end of the file; a content
    // check then reads the file back.
    void Wrote(std::size_t size) {
        m_nWritten += static_cast<off_t>(size);
        m_pHasher.reset();
    }
    // Under a content check, the hasher of the bytes Write is given (null without a check), for
    // a caller that hashes them itself, on a thread of its own while it writes them: Write then
    // hashes nothing, and the hasher given back before Commit is what Commit compares.
    std::unique_ptr<ContentHasher> TakeHasher() { return std::move(m_pHasher); }
    void GiveHasher(std::unique_ptr<ContentHasher> hasher) { m_pHasher = std::move(hasher); }
    // Sets the last-write time (when given) and the mode, closes, renames over the target. A
    // file system that holds no modes (FAT) refuses the mode change; that is no failure.
    BOOL Commit(const struct timespec* lastWrite, mode_t mode);
    // Removes the temporary file; the target is left as it was.
    void Abort();
    // Gives a file that Commit handed to a turn its name: ERROR_SUCCESS or the error.
    DWORD Name();
    // The stamp of the target's folder after a Commit, from the folder held open; not valid
    // when the file was made through paths.
    detail::FolderStamp FolderStampAfterCommit() const;

  private:
    BOOL OpenNamed(const std::string& folder, const std::string& name,
                   const std::string& hostTarget);
    BOOL OpenNamedIn(const std::shared_ptr<const FileDescriptor>& folder,
                     const std::string& hostFolder, const std::string& name);
    BOOL CommitAnonymous();
    // Moves the whole file's state into a new writer, leaving this one empty.
    std::unique_ptr<AtomicFile> HandOver();
    // Where the names are made: the folder held open (names relative to it), else the paths.
    int Folder() const;
    const std::string& TargetName() const;
    BOOL LinkUnderTemporaryName();

    void StartHash();

    int m_hFile = -1;
    off_t m_nWritten = 0;  // what a content check expects the file to hold
    // Under a content check, the hash of every byte Write was given, while all went through it.
    std::unique_ptr<ContentHasher> m_pHasher;
    bool m_bModeGiven = false;  // the open gave the final mode
    bool m_bLastWrite = false;  // Commit was given a time, which a rename must set again
    struct timespec m_lastWrite = {};
    std::shared_ptr<const FileDescriptor> m_pFolder;  // the target's folder, when held open
    std::string m_strFolder;                          // for an unnamed file: where it gets its name
    std::string m_strName;
    std::string m_strTarget;
    std::string m_strTemp;  // relative to the folder held, when there is one
};

}  // namespace win
