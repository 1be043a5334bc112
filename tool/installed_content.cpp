/*
 * Computes the size and hash of what Setup would write for the files of a source folder.
 * ReadInstalledContent opens that folder within the delivery's root and hands it to ContentWalk,
 * which goes down the tree and passes regular files to HashWritten. A file ends as a manifest
 * entry or as an unreadable file with its reason, and one bad file does not stop the walk.
 * FindDeliverySource stands apart: it works out from the configuration which folder and mode
 * apply, the values ReadInstalledContent takes as arguments.
 */
#include "tool/installed_content.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/settings_findings.h"
#include "platform/kernel/content_hash.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/szdd.h"
#include "tool/delivery_files.h"
#include "tool/tree_walk.h"

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

// The bytes Setup writes for the open file: expanded when it is SZDD and expand is set, as
// the LZ expansion does; nullopt with a reason when they cannot be told.
std::optional<win::HashedContent> HashWritten(int fd, bool expand, std::string& why) {
    std::vector<std::uint8_t> piece(kPiece);
    std::uint8_t header[win::szdd::kHeaderSize];
    // Reading the header moves the file position on, so these bytes must be hashed from here when
    // the file is not expanded. A file shorter than a header gives a shorter head, an empty one an
    // empty head.
    const ssize_t headerSize = win::ReadFull(fd, header, sizeof header);
    if (headerSize < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    const std::span<const std::uint8_t> head(header, std::size_t(headerSize));
    win::ContentHasher hasher;
    win::HashedContent content;
    win::szdd::Decoder decoder;
    // An SZDD file outside compressed mode counts as plain bytes, since Setup then writes it
    // unexpanded.
    const bool szdd = expand && win::szdd::HasMagic(head);
    if (szdd && decoder.ReadHeader(head) != win::szdd::Result::Ok) {
        why = "its SZDD header is damaged, so Setup fails to expand it";
        return std::nullopt;
    }
    const auto add = [&](std::span<const std::uint8_t> bytes) {
        hasher.Add(bytes);
        content.nSize += bytes.size();
    };
    if (!szdd) {
        add(head);
    }
    for (;;) {
        const ssize_t n = win::ReadFull(fd, piece.data(), piece.size());
        if (n < 0) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        std::span<const std::uint8_t> input(piece.data(), std::size_t(n));
        if (!szdd) {
            add(input);
            continue;
        }
        // One piece may need several calls of Decode. Once the decoder is done, the rest of the
        // file is still read but adds nothing to the hash or the size.
        while (!input.empty() && !decoder.Done()) {
            add(decoder.Decode(input));
        }
    }
    if (szdd && decoder.Finish() != win::szdd::Result::Ok) {
        why = "it ends before its SZDD header's length, so Setup fails to expand it";
        return std::nullopt;
    }
    content.hash = hasher.Finish();
    return content;
}

class ContentWalk {
  public:
    explicit ContentWalk(bool compressed) : m_bCompressed(compressed) {}

    // relative is the path below the source folder, empty at the start, while host is where the
    // folder lies on disk.
    void Folder(const win::SourceFolder& folder, const std::string& host,
                const std::string& relative) {
        std::vector<TreeEntry> entries;
        if (!ListFolder(folder, host, entries)) {
            return;  // the tree's check reports it; nothing in it is installed
        }
        for (const TreeEntry& entry : entries) {
            const std::string path = ManifestPath(relative, entry.strName);
            // Tested before the rule, so that a link leading outside is reported and neither
            // entered nor read.
            if (entry.bOutside) {
                m_content.unreadable.push_back(
                    {path,
                     "a link that leads outside the delivery's folder, which Setup does "
                     "not follow"});
            } else if (entry.rule == EntryRule::Folder) {
                win::DWORD error = win::ERROR_SUCCESS;
                if (const std::optional<win::SourceFolder> sub =
                        folder.OpenSub(entry.strName, error)) {
                    Folder(*sub, entry.strHostPath, path);
                }
            } else if (entry.rule == EntryRule::File && entry.bRegular) {
                File(folder, entry.strName, path);
            }
        }
    }

    // Moves the content out, so it is to be called once, after the walk.
    InstalledContent Result() { return std::move(m_content); }

  private:
    void File(const win::SourceFolder& folder, const std::string& name, const std::string& path) {
        struct stat st {};
        int err = 0;
        const win::FileDescriptor file(folder.OpenFile(name, st, err));
        std::string why;
        std::optional<win::HashedContent> content;
        if (file.Get() < 0) {
            why = err == 0 ? "not a regular file" : std::strerror(err);
        } else {
            content = HashWritten(file.Get(), m_bCompressed, why);
        }
        if (!content) {
            m_content.unreadable.push_back({path, why});
            return;
        }
        m_content.entries.push_back({path, content->nSize, content->hash, 0});
    }

    bool m_bCompressed;
    InstalledContent m_content;
};

}  // namespace

InstalledContent ReadInstalledContent(const std::string& hostDelivery,
                                      const std::string& hostSourceFolder, bool compressed) {
    ContentWalk walk(compressed);
    win::DWORD error = win::ERROR_SUCCESS;
    // Only what lies inside the delivery is read, as by Setup.
    const std::optional<win::SourceFolder> start = win::SourceFolder::Open(
        std::make_shared<const win::SourceRoot>(hostDelivery), hostSourceFolder, error);
    // When the folder cannot be opened, the result has neither entries nor unreadable files.
    if (start) {
        walk.Folder(*start, hostSourceFolder, "");
    }
    return walk.Result();
}

DeliverySource FindDeliverySource(const std::string& hostDelivery) {
    const DeliveryFile ini = ReadDeliveryFile(hostDelivery, "Setup.ini");
    const DeliveryFile texts = ReadDeliveryFile(hostDelivery, "Setup.txt");
    DeliverySource source;
    // The name needs both files, the mode only Setup.ini: with setting 0 "Files", setting 6 asking
    // for compression and no Setup.txt, the source is "Code" and bCompressed is still true.
    const bool configLoaded = ini.bOpened && texts.bOpened;
    source.strName = configLoaded ? LineOr(ini.table, 0) : "Code";
    if (ini.bOpened) {
        source.bCompressed = FindSettingsProblems(ini.table).compressed.value_or(false);
    }
    const std::optional<std::string> host = HostPathBelow(hostDelivery, source.strName);
    struct stat st {};
    // stat follows links, so a link to a folder counts as one; anything else leaves strHostPath
    // empty.
    if (host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        source.strHostPath = *host;
    }
    return source;
}
