#pragma once
// LZ expansion with the original contract: negative results are errors. A source in SZDD form
// is expanded; any other file is copied as it is. A target opened for writing is committed
// (renamed over its name) only by an LZCopy that succeeded, as its last step, so that a failed
// commit is its result; until then nothing at the target's name changes, and a target closed
// without that leaves nothing behind. The target gets the source's last-write time and the mode
// of a newly created file. Each handle serves one LZCopy. A file is SZDD when it begins with
// the whole 8-byte magic; a cut or unknown header after the magic is an error, not a copy.
#include <sys/stat.h>

#include "platform/kernel/files.h"
#include "platform/kernel/types.h"

namespace win {

inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_CREATE = 0x1000;

struct OFSTRUCT {
    BYTE cBytes = sizeof(OFSTRUCT);
    BYTE fFixedDisk = 0;
    WORD nErrCode = 0;
    WORD Reserved1 = 0;
    WORD Reserved2 = 0;
    char szPathName[128] = {};
};

inline constexpr INT LZERROR_BADINHANDLE = -1;
inline constexpr INT LZERROR_BADOUTHANDLE = -2;
inline constexpr INT LZERROR_READ = -3;
inline constexpr INT LZERROR_WRITE = -4;
inline constexpr INT LZERROR_GLOBALLOC = -5;
inline constexpr INT LZERROR_BADVALUE = -7;
inline constexpr INT LZERROR_UNKNOWNALG = -8;

// A handle (0 or more) or a negative error.
INT LZOpenFile(const char* fileName, OFSTRUCT* reOpenBuffer, WORD style);
// The number of bytes written, or a negative error.
LONG LZCopy(INT source, INT destination);
// LZCopy that tells the routine how many bytes of the source it has read, every MiB;
// PROGRESS_CANCEL from it ends the copy with LZERROR_WRITE and ERROR_REQUEST_ABORTED, the target
// left as it was.
LONG LZCopyEx(INT source, INT destination, LPPROGRESS_ROUTINE progress, void* data);
void LZClose(INT handle);

class TargetFolder;
struct TargetEntry;
// LZCopyEx of sourceName, a single name of the current directory, into the entry target of
// folder, which its Find has just given: no handles, and every call relative to the open
// folders. A folder or a read-only file there is not replaced.
LONG LZCopyListedFile(const char* sourceName, TargetFolder& folder, const TargetEntry& target,
                      LPPROGRESS_ROUTINE progress, void* data);
// The same from sourceFd, a regular file open for reading at its start whose status is st; the
// bytes written (the expanded ones of an SZDD file) or a negative error. The caller closes it.
LONG LZCopyOpenFile(int sourceFd, const struct stat& st, TargetFolder& folder,
                    const TargetEntry& target, LPPROGRESS_ROUTINE progress, void* data);

}  // namespace win
