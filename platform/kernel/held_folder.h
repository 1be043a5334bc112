#pragma once
// Internal: the folder that this thread last wrote into, held open. A copy writes many files
// into one folder, and each would otherwise look up the folder's whole path three times.
#include <memory>
#include <string>

#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/name_lookup.h"

namespace win::detail {

// The open folder at host, when it is the one that the caller's stamp describes; else nullptr,
// and the paths serve.
std::shared_ptr<const FileDescriptor> HoldFolder(const std::string& host, const FolderStamp& stamp);

// Lets go of this thread's folder, for a file system that gains nothing from it.
void ReleaseHeldFolder();

}  // namespace win::detail
