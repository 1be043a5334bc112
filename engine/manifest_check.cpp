/*
 * Loads the delivery's manifest and holds each copied file against it. ReadDeliveryManifest yields
 * nothing, a parse, or a parse with no manifest and a problem text; a ManifestCheck built on that
 * result keeps one flag per entry. Admit sets the flags as the copy asks about files, and Missing
 * reads them, so it means something only after the whole tree was walked.
 */
#include "engine/manifest_check.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/kernel/paths.h"

std::optional<ManifestParse> ReadDeliveryManifest() {
    const std::optional<std::string> host = win::HostPath(kManifestName);
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link counts as present and ends as
    // unreadable below; taken for absent, it would let every file through unchecked.
    if (!host || !std::filesystem::exists(std::filesystem::symlink_status(*host, error))) {
        return std::nullopt;
    }
    // Only a regular file is read: a pipe of that name could block the worker for ever.
    std::ifstream in;
    if (std::filesystem::is_regular_file(*host, error)) {
        in.open(*host, std::ios::binary);
    }
    const std::uintmax_t size = in ? std::filesystem::file_size(*host, error) : 0;
    std::string text;
    if (in && !error) {
        // In one read: a manifest lists every file of the delivery.
        text.resize(std::size_t(size));
        in.read(text.data(), std::streamsize(text.size()));
        // Cut to the bytes really read, so that no padding zeros reach the parser.
        text.resize(std::size_t(in.gcount()));
        in.clear(in.rdstate() & ~std::ios::failbit);  // a file that shrank is read as it is
    }
    if (!in.is_open() || error || in.bad()) {
        return ManifestParse{std::nullopt, "it cannot be read", 0};
    }
    return ParseManifest(text);
}

// Only the pointer is kept: the parse must outlive this object, its entries unchanged.
ManifestCheck::ManifestCheck(const ManifestParse* manifest, std::string sourceName)
    : m_pManifest(manifest), m_strSource(std::move(sourceName)) {
    // With no manifest or a damaged one m_met stays empty, so Missing loops zero times and never
    // follows the pointer.
    if (m_pManifest != nullptr && m_pManifest->manifest) {
        m_met.assign(m_pManifest->manifest->entries.size(), false);
    }
}

bool ManifestCheck::Admit(const std::string& path, std::optional<win::ExpectedContent>& expected) {
    // Cleared first, so true with nothing in expected means an unchecked file.
    expected.reset();
    if (m_pManifest == nullptr) {
        return true;
    }
    if (!m_pManifest->manifest) {
        Tell(path, "was not installed: " + std::string(kManifestName) + " is damaged (" +
                       m_pManifest->strProblem + "), so it cannot vouch for any file");
        return false;
    }
    const ManifestEntry* entry = m_pManifest->manifest->Find(path);
    if (entry == nullptr) {
        Tell(path, "was not installed: it is not in " + std::string(kManifestName));
        return false;
    }
    // The entry's distance from the start of the array is its index: the third entry sets
    // m_met[2].
    m_met[std::size_t(entry - m_pManifest->manifest->entries.data())] = true;
    expected = win::ExpectedContent{entry->nSize, entry->hash};
    return true;
}

bool ManifestCheck::ReportFailed(const std::string& path, win::DWORD error) {
    if (error == win::ERROR_CRC) {
        Tell(path, "was not installed: its bytes differ from " + std::string(kManifestName) +
                       " (damaged or cut short)");
        return true;
    }
    if (error == win::ERROR_READ_FAULT) {
        Tell(path, "was not installed: it cannot be read or expanded whole (damaged or cut short)");
        return true;
    }
    // Other errors leave m_strLast as it was, perhaps about an earlier file.
    return false;
}

std::vector<std::string> ManifestCheck::Missing() const {
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < m_met.size(); ++i) {
        if (!m_met[i]) {
            missing.push_back(m_pManifest->manifest->entries[i].strPath);
            TellMissing(missing.back());
        }
    }
    return missing;
}

void ManifestCheck::Tell(const std::string& path, const std::string& what) {
    m_strLast = what;
    std::fprintf(stderr, "Setup: '%s' %s\n", ManifestPath(m_strSource, path).c_str(), what.c_str());
}

void ManifestCheck::TellMissing(const std::string& path) const {
    std::fprintf(stderr, "Setup: '%s' is listed in %s but missing from the source folder\n",
                 ManifestPath(m_strSource, path).c_str(), kManifestName);
}
