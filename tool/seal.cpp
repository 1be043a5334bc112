#include "tool/seal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/manifest.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "tool/delivery_files.h"
#include "tool/installed_content.h"

namespace {

// Through the crash-safe writer, so that Setup never reads half a manifest; on disk, folder entry
// too, before seal says it is sealed. Readable by all, whatever the umask: Setup runs as the
// reader, not as the publisher.
bool WriteReplacing(const std::string& path, const std::string& text, std::string& why) {
    win::AtomicFile file;
    errno = 0;
    const bool written = file.Open(path) && file.Write(text.data(), text.size()) &&
                         fsync(file.Descriptor()) == 0 && file.Commit(nullptr, 0644);
    if (!written) {
        const int err = errno;
        why = err != 0 ? std::strerror(err) : "error " + std::to_string(win::GetLastError());
        return false;
    }
    const win::FileDescriptor folder(open(std::filesystem::path(path).parent_path().c_str(),
                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen() || fsync(folder.Get()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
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
