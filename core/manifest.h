#pragma once
// The delivery's manifest, SETUP.SUM beside SETUP.INI: every file Setup installs from the source
// folder, by its path below that folder as the directory search names it ("src/vm/vm.c"), with
// the size and SHA-256 of the bytes Setup writes for it (for an SZDD file in compressed mode,
// the expanded bytes). Its last line holds the hash of every line above it, so that a damaged
// manifest is told from a damaged file. A text file:
//
//   setup-manifest 1
//   <64 hex digits> <size> <path>        one line a file, sorted by path
//   end <64 hex digits>
//
// In a path, a backslash, a line end or another control character is written as \\, \n, \r or
// \xHH; every other byte stands for itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/content_hash.h"

// 8.3 like its neighbours, so that it keeps its name on any disc; outside the source folder, so
// that it is never installed.
inline constexpr char kManifestName[] = "SETUP.SUM";
// A larger SETUP.SUM is refused unread, as one that cannot be read: 256 MiB lists some two
// million files, more than any disc of companion files holds.
inline constexpr std::size_t kManifestSizeLimit = std::size_t(256) << 20;

struct ManifestEntry {
    std::string strPath;  // below the source folder, components joined by '/'
    std::uint64_t nSize = 0;
    win::ContentHash hash;
    int nLine = 0;  // where a parsed manifest holds it, from 1
};

struct Manifest {
    std::vector<ManifestEntry> entries;  // sorted by path, no path twice

    // The entry of a path, or nullptr.
    const ManifestEntry* Find(std::string_view path) const;
};

// The text of a manifest of these entries, sorted by path.
std::string FormatManifest(std::vector<ManifestEntry> entries);

struct ManifestParse {
    std::optional<Manifest> manifest;  // nullopt when the text is damaged
    std::string strProblem;            // why, when it is
    int nLine = 0;                     // where, from 1; 0 for the whole text
};

ManifestParse ParseManifest(std::string_view text);

// The manifest's path of a file in a folder below the source folder ("" for the folder itself).
std::string ManifestPath(const std::string& folder, const std::string& name);
