#include "platform/kernel/target_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/kernel/host_paths.h"
#include "platform/kernel/stale_temp_sweep.h"

namespace win {

TargetFolder::TargetFolder(const std::string& windowsPath) {
    const std::optional<detail::ResolvedPath> resolved = detail::ResolveWindowsPath(windowsPath);
    if (!resolved) {
        return;
    }
    auto fd = std::make_shared<FileDescriptor>(
        open(resolved->host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd->IsOpen()) {
        m_strHost = resolved->host;
        m_pFolder = std::move(fd);
    }
}

TargetEntry TargetFolder::Find(const std::string& name) {
    TargetEntry entry;
    entry.name = name;
    if (!IsOpen()) {
        return entry;
    }
    if (fstatat(m_pFolder->Get(), name.c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.exists = true;
        return entry;
    }
    if (errno != ENOENT) {
        return entry;  // a denied look is no file to ask about
    }
    struct stat folder;
    if (!m_stamp.valid && fstat(m_pFolder->Get(), &folder) == 0) {
        m_stamp = detail::StampFrom(folder);
    }
    const std::optional<std::string> found = detail::FindNameIgnoringCase(m_strHost, m_stamp, name);
    if (found && fstatat(m_pFolder->Get(), found->c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.exists = true;
        entry.name = *found;
    }
    return entry;
}

void TargetFolder::NoteAdded(const std::string& name) {
    // The listing keeps the stamp it was read with: while this folder is written, it and the
    // names added here answer, at no look at the folder per file.
    if (m_stamp.valid) {
        detail::NoteNameAdded(m_strHost, name, m_stamp, m_stamp);
    }
}

TargetSlot SlotFor(TargetFolder& folder, const TargetEntry& target) {
    folder.SweepOnce();
    return {folder.Descriptor(), folder.Host(), target};
}

void TargetFolder::SweepOnce() {
    if (!m_bSwept && IsOpen()) {
        detail::SweepStaleTemps(m_strHost);
        m_bSwept = true;
    }
}

}  // namespace win
