#pragma once
// The one walk of the source tree that the copy, the measure and the publisher's tool share:
// folders held open (platform/kernel/source_tree.h), each listed when the walk enters it, each
// entry judged by the copy's rules (core/tree_rules.h) and by where a link leads.
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/tree_rules.h"
#include "platform/kernel/source_tree.h"

enum class WalkStep {
    LeftBehind,   // RuleFor's: a folder whose name begins with a dot
    Refused,      // RuleFor's: a name that a path would take apart
    LinkOutside,  // a link that leads out of the delivery: never followed
    Folder,
    File,
};

// What the walk does with an entry of a listing.
WalkStep StepFor(const win::SourceEntry& entry);

// One folder of the walk, listed when it is made: a listing that fails, at its start or part
// way, is the folder's error, and none of its entries are given. Without withStatus, regular
// files come without their status (win::SourceFolder::List), for a walk that opens each.
class SourceLevel {
  public:
    explicit SourceLevel(win::SourceFolder folder, bool withStatus = true);

    bool Listed() const { return m_nError == win::ERROR_SUCCESS; }
    win::DWORD Error() const { return m_nError; }
    const std::vector<win::SourceEntry>& Entries() const { return m_entries; }
    const win::SourceFolder& Folder() const { return m_folder; }

  private:
    win::SourceFolder m_folder;
    std::vector<win::SourceEntry> m_entries;
    win::DWORD m_nError = win::ERROR_SUCCESS;
};

// The walk's first folder: the one at hostPath (relative to the current directory, "." for
// itself), inside delivery, which is the current directory when null. nullopt with the error
// (outside set when it lies outside the delivery).
std::optional<win::SourceFolder> OpenWalkStart(std::shared_ptr<const win::SourceRoot> delivery,
                                               const std::string& hostPath, win::DWORD& error,
                                               bool* outside = nullptr);

// True when the open folder whose status is folder is the destination (one inside the source
// tree), which holds the copy's own output and is never entered.
bool IsDestination(const struct stat& folder, const win::FILE_ID* destination);
