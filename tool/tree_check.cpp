/*
 * Walks the source folder depth first and works out, without copying anything, what an
 * installation would take and where it would fail. CheckTree opens the start folder; Folder lists
 * one level and hands its entries to Entry, which reports an obstacle and stops, goes down through
 * Folder again, or passes a regular file to File. File looks at the first bytes, and Expand
 * decodes a compressed file to learn its installed size. Totals add up in one result shared by the
 * whole recursion, while findings are appended to the caller's list in walking order.
 */
#include "tool/tree_check.h"

#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "core/tree_rules.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/szdd.h"
#include "platform/kernel/types.h"
#include "tool/tree_walk.h"

namespace {

// Gives the second half of the message "does not expand cleanly: ...". Expand calls it for failed
// results alone, so the default never has to describe Ok.
const char* Describe(win::szdd::Result result) {
    switch (result) {
        case win::szdd::Result::UnknownMode:
            return "its SZDD header names an unknown mode";
        case win::szdd::Result::Truncated:
            return "it ends before its SZDD header's length";
        default:
            return "it is not SZDD";
    }
}

// Holds the state of one run: m_result is never reset, so a second tree needs a new instance.
class TreeChecker {
  public:
    TreeChecker(const TreeCheckOptions& options, std::vector<Finding>& findings)
        : m_options(options), m_findings(findings) {}

    // The three paths go down in step: host is where the folder is read, relative names it in
    // findings and target is where it would be installed. A folder that cannot be listed adds
    // nothing to the totals, and the walk goes on with its siblings.
    void Folder(const win::SourceFolder& folder, const std::string& host,
                const std::string& relative, const std::string& target) {
        std::vector<TreeEntry> entries;
        if (!ListFolder(folder, host, entries)) {
            Report(Severity::Error, relative,
                   "the folder cannot be listed: Setup's copy of it fails");
            return;
        }
        // Counted before Entry judges them, so entries that are skipped or refused are in this
        // total too.
        m_result.nEntries += entries.size();
        for (const TreeEntry& entry : entries) {
            // The start folder has an empty relative path; testing for it keeps a leading slash
            // out: "a", then "a/b.txt".
            Entry(folder, entry, relative.empty() ? entry.strName : relative + "/" + entry.strName,
                  TargetPath(target, entry.strName.c_str()));
        }
    }

    TreeCheck Result() const { return m_result; }

  private:
    // The path is prefixed with the label: "Code" and "a/b.txt" give "Code/a/b.txt". The 0 stands
    // where a text file's finding has its line.
    void Report(Severity severity, const std::string& relative, std::string message) {
        m_findings.push_back(
            {severity, m_options.strLabel + "/" + relative, 0, std::move(message)});
    }

    // The order of the tests matters: each return ends the matter for this entry, so a folder
    // stopped here is not entered and nothing below it is counted or reported.
    void Entry(const win::SourceFolder& folder, const TreeEntry& entry, const std::string& relative,
               const std::string& target) {
        if (entry.bOutside) {
            Report(Severity::Error, relative,
                   "a symbolic link that leads outside the delivery's folder: Setup does not "
                   "follow it, and its copy fails");
            return;
        }
        if (entry.rule == EntryRule::LeftBehind) {
            Report(Severity::Note, relative,
                   "a folder whose name begins with a dot: Setup skips it with everything in it");
            return;
        }
        if (entry.rule == EntryRule::Refused) {
            Report(Severity::Error, relative,
                   "the name holds a backslash or begins with a drive and a colon, which would "
                   "change the meaning of a Windows-form path: Setup cannot copy it");
            return;
        }
        // Without a default destination the target is no full path, so its length says nothing and
        // the test is left out.
        if (!m_options.strDestination.empty() && !FitsInAPath(target)) {
            Report(Severity::Error, relative,
                   "under the default destination its path is " + std::to_string(target.size()) +
                       " characters, more than 259: Setup does not copy it" +
                       (entry.bFolder ? " or anything in it" : ""));
            return;
        }
        // No return here: the link is noted, then goes on to be checked as the folder or file it
        // points to. A dangling one gets its error further down instead.
        if (entry.bLink && !entry.bDangling) {
            Report(Severity::Note, relative,
                   std::string("a symbolic link: Setup copies the ") +
                       (entry.bFolder ? "folder" : "file") + " it points to");
        }
        if (entry.bFolder) {
            win::DWORD error = win::ERROR_SUCCESS;
            const std::optional<win::SourceFolder> sub = folder.OpenSub(entry.strName, error);
            if (!sub) {
                Report(Severity::Error, relative,
                       "the folder cannot be listed: Setup's copy of it fails");
                return;
            }
            Folder(*sub, entry.strHostPath, relative, target);
            return;
        }
        // Must come before the test for a regular file, which a dangling link fails as well and
        // which would give it a vaguer message.
        if (entry.bDangling) {
            Report(Severity::Error, relative,
                   "a symbolic link whose target is missing: Setup's copy of it fails");
            return;
        }
        if (!entry.bRegular) {
            // The mode is that of a link's target, so a link to a FIFO is called a FIFO. A
            // directory gets this far only when the entry was not marked as a folder.
            const mode_t mode = entry.nTargetMode;
            const char* kind = S_ISDIR(mode)    ? "a folder that holds itself through a link"
                               : S_ISFIFO(mode) ? "a FIFO"
                               : S_ISSOCK(mode) ? "a socket"
                               : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                                : "not a regular file";
            Report(Severity::Error, relative, std::string(kind) + ": Setup's copy of it fails");
            return;
        }
        File(folder, entry, relative);
    }

    void File(const win::SourceFolder& folder, const TreeEntry& entry,
              const std::string& relative) {
        // Counted before the file is opened, so an unreadable file is in nFiles but adds no bytes.
        ++m_result.nFiles;
        // Strictly longer, so the first of several names of equal length is kept.
        if (entry.strName.size() > m_result.strLongestFileName.size()) {
            m_result.strLongestFileName = entry.strName;
        }
        struct stat st {};
        int err = 0;
        const win::FileDescriptor fd(folder.OpenFile(entry.strName, st, err));
        std::uint8_t header[win::szdd::kHeaderSize];
        // A failed open and a failed read both become -1. A file shorter than the header is no
        // failure: got is then smaller, and only that many bytes are looked at below.
        const ssize_t got = fd.Get() < 0 ? -1 : win::ReadFull(fd.Get(), header, sizeof header);
        if (got < 0) {
            Report(Severity::Error, relative, "the file cannot be read: Setup's copy of it fails");
            return;
        }
        const bool szdd = win::szdd::HasMagic({header, std::size_t(got)});
        m_result.nSzdd += szdd ? 1 : 0;
        if (!m_options.bCompressed) {
            m_result.nInstalledBytes += entry.nSize;
            if (szdd) {
                Report(Severity::Warning, relative,
                       "in SZDD form, but setting 6 says UNCOMPRESSED: Setup installs it "
                       "compressed, as it is");
            }
            return;
        }
        if (!szdd) {
            m_result.nInstalledBytes += entry.nSize;
            Report(Severity::Warning, relative,
                   "not in SZDD form, but setting 6 says COMPRESSED: Setup copies it as it is");
            return;
        }
        // The descriptor now stands just after the header, and Expand reads on from there.
        Expand(fd.Get(), header, std::size_t(got), entry.nSize, relative);
    }

    // Decodes the whole file, keeping none of its output.
    void Expand(int fd, const std::uint8_t* header, std::size_t got, std::uint64_t size,
                const std::string& relative) {
        win::szdd::Decoder decoder;
        win::szdd::Result result = decoder.ReadHeader({header, got});
        if (result == win::szdd::Result::Ok) {
            std::vector<std::uint8_t> buffer(1 << 16);
            // Starts at 0 so that a decoder already done after the header, with no read made, goes
            // on to Finish and is not taken for a read error.
            ssize_t n = 0;
            while (!decoder.Done() && (n = win::ReadFull(fd, buffer.data(), buffer.size())) > 0) {
                std::span<const std::uint8_t> input(buffer.data(), std::size_t(n));
                // One call may leave part of the block unused, so it is repeated until the block
                // is empty or the decoder is done.
                while (!input.empty() && !decoder.Done()) {
                    decoder.Decode(input);
                }
            }
            result = n < 0 ? win::szdd::Result::Truncated : decoder.Finish();
        }
        if (result != win::szdd::Result::Ok) {
            // A broken file counts with its size on disk, a sound one with its expanded length:
            // 4000 bytes that expand to 10000 add 10000, or 4000 if decoding fails.
            m_result.nInstalledBytes += size;
            Report(Severity::Error, relative,
                   std::string("does not expand cleanly: ") + Describe(result) +
                       "; Setup reports it with text 26 of SETUP.TXT at the end");
            return;
        }
        m_result.nInstalledBytes += decoder.ExpandedLength();
    }

    // Both references belong to CheckTree's caller and must outlive the checker.
    const TreeCheckOptions& m_options;
    std::vector<Finding>& m_findings;
    TreeCheck m_result;
};

}  // namespace

// Appends to findings without clearing them. If the start folder cannot be opened, the totals
// returned are all zero.
TreeCheck CheckTree(const TreeCheckOptions& options, std::vector<Finding>& findings) {
    TreeChecker checker(options, findings);
    win::DWORD error = win::ERROR_SUCCESS;
    // Only what lies inside the delivery is read, as by Setup.
    const std::string& delivery =
        options.strHostDelivery.empty() ? options.strHostFolder : options.strHostDelivery;
    const std::optional<win::SourceFolder> start = win::SourceFolder::Open(
        std::make_shared<const win::SourceRoot>(delivery), options.strHostFolder, error);
    if (!start) {
        findings.push_back({Severity::Error, options.strLabel, 0,
                            "the folder cannot be opened inside the delivery: Setup's copy fails"});
        return checker.Result();
    }
    checker.Folder(*start, options.strHostFolder, "", options.strDestination);
    return checker.Result();
}
