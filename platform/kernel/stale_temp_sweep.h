#pragma once
// Internal: the names of the temporary files that a write fills before it renames them over
// their targets, and the sweep of those that an earlier, killed run left behind. A name says
// whose file it was, so that a later run can tell a stale one from a live writer's.
#include <string>

namespace win::detail {

// "<folder>/.<name>.setup-partial-<pid>-", the name cut to fit NAME_MAX; six characters of the
// caller's choosing complete it.
std::string TempNameStem(const std::string& folder, const std::string& name);

// ".<name>.setup-partial-<pid>-": the stem's own part, for a name made relative to a folder.
std::string TempName(const std::string& name);

// Removes the stale temporary files in folder. Each folder is swept once per process.
void SweepStaleTemps(const std::string& folder);
// The same for the open folder, listed and cleared through its descriptor.
void SweepStaleTempsIn(int folderFd);

}  // namespace win::detail
