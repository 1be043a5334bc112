#pragma once
// What the copy does with an entry of the source tree: the one set of rules that the copy, the
// measure before it (so that the bar's total is what the copy goes through) and the publisher's
// tool all follow.
#include <string>
#include <string_view>

#include "platform/kernel/files.h"
#include "platform/kernel/find.h"

enum class EntryRule {
    LeftBehind,  // a folder whose name begins with a dot, with everything in it
    Refused,     // a name that a path would take apart: it would lead out of both folders
    Folder,
    File,
};

EntryRule RuleFor(const win::WIN32_FIND_DATA& data);

// The target of an entry of a level copied into destination: destination, a backslash and the
// name, the backslash added even after one that destination ends in.
std::string TargetPath(const std::string& destination, const char* name);

// A path of 259 characters fits a path buffer with its terminator; one of 260 does not, and the
// copy refuses it (for a folder, with everything in it).
bool FitsInAPath(std::string_view path);

// True when the folder at path is the destination folder itself (a destination inside the
// source tree), which holds the copy's own output and is never entered.
bool IsDestination(const char* path, const win::FILE_ID* destination);

// The destination folder's identity, looked up once for the whole walk.
class DestinationId {
  public:
    explicit DestinationId(const std::string& destination)
        : m_bKnown(win::GetFileId(destination.c_str(), &m_id) != 0) {}
    // The identity of the destination held open, whatever its path names by now.
    explicit DestinationId(const win::FILE_ID& id) : m_id(id), m_bKnown(true) {}
    // Null when the destination could not be looked up: then no folder counts as it.
    const win::FILE_ID* Get() const { return m_bKnown ? &m_id : nullptr; }

  private:
    win::FILE_ID m_id;
    bool m_bKnown;
};
