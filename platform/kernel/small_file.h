#pragma once
// The read of a delivery's small files (SETUP.INI, SETUP.TXT, SETUP.SUM), one for Setup and the
// tool alike, so that both give the same answer for any entry of that name: a link is followed
// as the open follows it, and only a regular file is read, never more than a bound, so that a
// pipe, a device or a huge file neither holds nor exhausts the reader.
#include <cstddef>
#include <cstdint>
#include <string>

namespace win {

enum class SmallFileStatus {
    Read,        // strBytes holds the file's first bytes, up to the limit
    Missing,     // nothing has the name, not even a link
    Unreadable,  // something has the name but cannot be read: nError or the kind says why
};

enum class SmallFileKind { File, Folder, Pipe, Device, Socket, DanglingLink, TooLarge, Other };

// What becomes of a file larger than the limit.
enum class PastLimit {
    Cut,     // read to the limit, marked bPastLimit
    Refuse,  // unreadable, of kind TooLarge
};

struct SmallFile {
    SmallFileStatus status = SmallFileStatus::Missing;
    SmallFileKind kind = SmallFileKind::File;
    int nError = 0;           // the failed open's or read's errno, 0 for none
    std::string strBytes;     // at most the limit given
    std::uint64_t nSize = 0;  // the size the file had when opened
    bool bPastLimit = false;  // the file held more bytes than the limit
};

// Opens hostPath without blocking and reads at most limit bytes of it, in a loop; a file that
// holds more is cut or refused, as pastLimit says.
SmallFile ReadSmallFile(const std::string& hostPath, std::size_t limit,
                        PastLimit pastLimit = PastLimit::Refuse);

// Why the entry cannot be read, for a message: "it is a folder, not a file", "it is a symbolic
// link to nothing", "permission denied". Empty for a file that was read; limit is the one the
// read was given.
std::string SmallFileProblem(const SmallFile& file, std::size_t limit);

}  // namespace win
