/*
 * Compares the files of a delivery's source folder with its manifest and appends a finding for
 * each disagreement. CheckManifest reads and parses the manifest first and returns early when it
 * is absent, unreadable or damaged, because there is then nothing to compare with. After that it
 * goes both ways: from the files found to the manifest, for unlisted and changed files, then from
 * the manifest to the files, for missing ones. The set of met paths carries the result of the
 * first pass into the second.
 */
#include "tool/manifest_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "core/manifest.h"
#include "tool/delivery_files.h"
#include "tool/installed_content.h"

namespace {

constexpr const char* kRefused = ": Setup does not install it and its copy fails";

std::string Bytes(std::uint64_t size) {
    return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// Why a file's bytes are not the ones its line records.
std::string Difference(const ManifestEntry& found, const ManifestEntry& listed, bool compressed) {
    const std::string where = "line " + std::to_string(listed.nLine) + " of " + kManifestName;
    const std::string what = compressed ? "expands to " : "holds ";
    // Size is compared first because it tells more than a hash does: 10 bytes found against 12
    // listed reads "holds 10 bytes where line ... says 12 bytes (truncated)".
    if (found.nSize < listed.nSize) {
        return what + Bytes(found.nSize) + " where " + where + " says " + Bytes(listed.nSize) +
               " (truncated)";
    }
    if (found.nSize > listed.nSize) {
        return what + Bytes(found.nSize) + " where " + where + " says " + Bytes(listed.nSize);
    }
    // Reached only when the sizes are equal, so for CheckManifest's call the hashes are what
    // differ.
    return std::string(compressed ? "its expanded bytes" : "its bytes") + " differ from " + where +
           " (damaged)";
}

}  // namespace

void CheckManifest(const ManifestCheckOptions& options, std::vector<Finding>& findings) {
    const std::optional<std::string> path = HostPathBelow(options.strHostDelivery, kManifestName);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link under the manifest's name is not a regular
    // file here and gets the error below.
    if (!path || lstat(path->c_str(), &st) != 0) {
        return;
    }
    const std::string label = std::filesystem::path(*path).filename().string();
    std::ifstream in(*path, std::ios::binary);
    const std::string text =
        S_ISREG(st.st_mode) && in ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
    if (!S_ISREG(st.st_mode) || !in || in.bad()) {
        findings.push_back({Severity::Error, label, 0,
                            "the manifest cannot be read: Setup installs no file of the delivery"});
        return;
    }
    const ManifestParse parse = ParseManifest(text);
    if (!parse.manifest) {
        findings.push_back({Severity::Error, label, parse.nLine,
                            "the manifest is damaged: " + parse.strProblem +
                                "; Setup installs no file of the delivery until it is sealed "
                                "again (setup-tool seal)"});
        return;
    }
    const InstalledContent content =
        ReadInstalledContent(options.strHostDelivery, options.strHostSource, options.bCompressed);
    // Paths the source folder has, whether their bytes match, differ or cannot be read. A listed
    // path that is not in this set is reported as missing.
    std::set<std::string> met;
    for (const ManifestEntry& found : content.entries) {
        const std::string file = options.strLabel + "/" + found.strPath;
        const ManifestEntry* listed = parse.manifest->Find(found.strPath);
        if (listed == nullptr) {
            findings.push_back(
                {Severity::Error, file, 0,
                 std::string("not in ") + kManifestName + " (added after the seal?)" + kRefused});
            continue;
        }
        // Inserted before the comparison, so that a changed file is reported once as different and
        // not again as missing.
        met.insert(found.strPath);
        if (listed->nSize != found.nSize || listed->hash != found.hash) {
            findings.push_back({Severity::Error, file, 0,
                                Difference(found, *listed, options.bCompressed) + kRefused});
        }
    }
    for (const UnreadableFile& file : content.unreadable) {
        met.insert(file.strPath);  // the tree's check reports why Setup fails on it
    }
    for (const ManifestEntry& listed : parse.manifest->entries) {
        if (met.count(listed.strPath) == 0) {
            findings.push_back({Severity::Error, label, listed.nLine,
                                "'" + options.strLabel + "/" + listed.strPath +
                                    "' is missing from the source folder: Setup's copy fails "
                                    "for it"});
        }
    }
}
