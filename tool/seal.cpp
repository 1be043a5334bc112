/*
 * Writes a manifest for the files a delivery's source folder holds now. SealDelivery finds the
 * folder, reads its content and hands the formatted entries to WriteReplacing, and it stops at the
 * first step that fails, with the reason in the result's errors. The file count and the manifest's
 * path are filled in only after the write has succeeded.
 */
#include "tool/seal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/manifest.h"
#include "tool/delivery_files.h"
#include "tool/installed_content.h"

namespace {

// Written whole under a temporary name and renamed, so that Setup never reads half a manifest.
bool WriteReplacing(const std::string& path, const std::string& text, std::string& why) {
    // The temporary file lies in the target's own folder, because rename cannot move a file across
    // file systems. mkostemp replaces the six X's in place, so temp then holds the real name.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    int err = errno;
    // mkostemp creates the file readable by its owner alone; this lets other users read the
    // manifest too.
    written = fchmod(fd, 0644) == 0 && written;
    // close can report a write error that write itself did not, so the rename waits for its
    // result.
    if (close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (written && rename(temp.c_str(), path.c_str()) != 0) {
        written = false;
        err = errno;
    }
    if (!written) {
        unlink(temp.c_str());
        why = std::strerror(err);
    }
    return written;
}

}  // namespace

SealResult SealDelivery(const std::string& hostDelivery) {
    SealResult result;
    const DeliverySource source = FindDeliverySource(hostDelivery);
    if (source.strHostPath.empty()) {
        result.errors.push_back("the source folder '" + source.strName +
                                "' is missing: there is nothing to seal");
        return result;
    }
    InstalledContent content =
        ReadInstalledContent(hostDelivery, source.strHostPath, source.bCompressed);
    for (const UnreadableFile& file : content.unreadable) {
        result.errors.push_back(source.strName + "/" + file.strPath + ": " + file.strWhy);
    }
    if (!result.errors.empty()) {
        return result;  // a manifest without them would have Setup refuse them
    }
    // An existing manifest is replaced under the name it has, in whatever letter case.
    const std::optional<std::string> path = HostPathBelow(hostDelivery, kManifestName);
    // Counted here because the entries are moved away in the next statement but one.
    const std::size_t files = content.entries.size();
    std::string why;
    if (!path || !WriteReplacing(*path, FormatManifest(std::move(content.entries)), why)) {
        result.errors.push_back(std::string(kManifestName) + ": cannot be written (" + why + ")");
        return result;
    }
    result.nFiles = files;
    result.strManifest = *path;
    return result;
}
