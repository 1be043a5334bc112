/*
 * Keeps one open folder per thread and hands it out again while path, device and inode all match
 * the caller's stamp. Ownership is shared, so a descriptor that a caller still uses stays open
 * after it is replaced or released here.
 */
#include "platform/kernel/held_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace win::detail {
namespace {

struct HeldFolder {
    std::string host;
    dev_t device = 0;
    ino_t inode = 0;
    std::shared_ptr<const FileDescriptor> fd;
};
thread_local HeldFolder t_heldFolder;

}  // namespace

std::shared_ptr<const FileDescriptor> HoldFolder(const std::string& host,
                                                 const FolderStamp& stamp) {
    HeldFolder& held = t_heldFolder;
    if (!stamp.valid) {
        return nullptr;
    }
    if (held.fd && held.host == host && held.device == stamp.device && held.inode == stamp.inode) {
        return held.fd;
    }
    auto fd =
        std::make_shared<FileDescriptor>(open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    // fstat asks the descriptor itself, so a folder swapped in under the same path is noticed by
    // its inode.
    if (!fd->IsOpen() || fstat(fd->Get(), &st) != 0 || st.st_dev != stamp.device ||
        st.st_ino != stamp.inode) {
        return nullptr;  // changed since the stamp: the paths serve
    }
    held = {host, st.st_dev, st.st_ino, fd};
    return fd;
}

void ReleaseHeldFolder() {
    t_heldFolder = {};
}

}  // namespace win::detail
