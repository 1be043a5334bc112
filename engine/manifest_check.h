#pragma once
// The copy's side of the delivery's manifest (core/manifest.h). Where there is one, a file is
// written only when the manifest vouches for it and holds the bytes it lists; every file it
// refuses, and every listed file the source folder lacks, is a failed copy named on standard
// error in a line of its own, since the described messages have no place for it. A damaged
// manifest vouches for nothing: every file is refused. Without a manifest every file is copied
// unchecked.
#include <optional>
#include <string>
#include <vector>

#include "core/manifest.h"
#include "platform/kernel/content_check.h"
#include "platform/kernel/types.h"

// SETUP.SUM of the current directory, read whole; nullopt when there is none. A manifest that
// is there but cannot be read is a damaged one.
std::optional<ManifestParse> ReadDeliveryManifest();

class ManifestCheck {
  public:
    // manifest may be null (no manifest); sourceName names the files on standard error.
    ManifestCheck(const ManifestParse* manifest, std::string sourceName);

    // The bytes a file (its path below the source folder) must hold, when it is checked; false
    // when it is refused, which is told on standard error.
    bool Admit(const std::string& path, std::optional<win::ExpectedContent>& expected);
    // A checked file whose copy failed with this last error: told when the delivery's bytes
    // are to blame (they differ from the manifest, or cannot be read or expanded whole), and
    // then true.
    bool ReportFailed(const std::string& path, win::DWORD error);
    // After a copy that went to its end: tells of every listed file that no Admit asked about,
    // and gives their paths.
    std::vector<std::string> Missing() const;
    // What the last refusal or report told of its file.
    const std::string& LastProblem() const { return m_strLast; }

  private:
    void Tell(const std::string& path, const std::string& what);
    void TellMissing(const std::string& path) const;

    const ManifestParse* m_pManifest;
    std::string m_strSource;
    std::vector<bool> m_met;  // by entry
    std::string m_strLast;
};
