#pragma once
// `setup-tool compress`: writes TARGET as a copy of the SOURCE tree with files in SZDD form.
// When SOURCE is a delivery (it holds SETUP.INI), only the files under its source folder
// (setting 0) are compressed and everything else (SETUP.INI, SETUP.TXT, the program with its
// autorun.sh and LICENSES.txt) is copied as it is, run bits kept; otherwise every file is
// compressed. Folders whose name begins with a dot are copied as they are: Setup's copy never
// installs them. Below the source folder symbolic links are followed, as Setup's copy follows
// them; beside it they are made again with the same target. Each file is written crash-safe and
// keeps its time and permission bits; a SETUP.INI rewritten by --update-ini keeps its bits and
// takes the time of the change. The whole tree is written into a folder beside TARGET, renamed
// to it when whole: a stopped run leaves no TARGET, and --update-ini's needs are checked before
// anything is written, so that no TARGET's SETUP.INI contradicts its files.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CompressOptions {
    std::string strSource;
    std::string strTarget;
    bool bUpdateIni = false;  // settings 5 and 6 of TARGET's SETUP.INI to match the files
    bool bVerbose = false;    // a note for every file that grows, not one for them all
};

struct CompressProgress {
    std::size_t nFilesDone = 0;
    std::size_t nFiles = 0;
    std::uint64_t nBytesDone = 0;
    std::uint64_t nBytes = 0;
};

// A file that compressing made larger than the original.
struct GrownFile {
    std::string strPath;  // below SOURCE as given on the command line
    std::uint64_t nOriginalBytes = 0;
    std::uint64_t nCompressedBytes = 0;
};

struct CompressResult {
    std::vector<std::string> errors;  // each a whole sentence naming its file
    std::vector<std::string> notes;
    std::size_t nCompressed = 0;
    std::size_t nCopied = 0;
    std::uint64_t nExpandedBytes = 0;    // what the compressed files hold: Setup installs this
    std::uint64_t nCompressedBytes = 0;  // what they take in TARGET
    std::vector<GrownFile> grown;        // named in one note, or each in its own (verbose)
    bool bUsageError = false;            // the options themselves are wrong
    bool bWritten = false;               // TARGET was written: the counts tell of it
};

// Runs the whole job; progress is called now and then from the calling thread.
CompressResult CompressTree(const CompressOptions& options,
                            const std::function<void(const CompressProgress&)>& progress);

// Sets setting 5 of target's SETUP.INI to expandedBytes (at least the smallest value Setup's
// settings check accepts) and setting 6 to COMPRESSED. Above the largest value it accepts the
// file is left as it is, with an error.
void UpdateDeliverySettings(const std::string& target, std::uint64_t expandedBytes,
                            CompressResult& result);
