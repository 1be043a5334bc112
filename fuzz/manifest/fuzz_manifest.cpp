// Fuzz target of the manifest's parser: any bytes as SETUP.SUM give either a damaged manifest
// that says why and where, or entries sorted by path, each found by its path, that written
// again parse into the same entries; no path, shown on a terminal, holds a control byte. The
// bytes are also parsed as the lines above a checksum that holds, which a mutation could never
// make, so that the lines' own parser is reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/manifest.h"
#include "platform/kernel/terminal_text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool SameEntries(const Manifest& a, const Manifest& b) {
    if (a.entries.size() != b.entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const ManifestEntry& x = a.entries[i];
        const ManifestEntry& y = b.entries[i];
        if (x.strPath != y.strPath || x.nSize != y.nSize || x.hash != y.hash ||
            x.nLine != y.nLine) {
            return false;
        }
    }
    return true;
}

void CheckParse(std::string_view text) {
    const ManifestParse parse = ParseManifest(text);
    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!parse.manifest) {
        Check(!parse.strProblem.empty());
        Check(parse.nLine >= 0 && parse.nLine <= lines);
        return;
    }
    const Manifest& manifest = *parse.manifest;
    for (std::size_t i = 0; i < manifest.entries.size(); ++i) {
        const ManifestEntry& entry = manifest.entries[i];
        Check(i == 0 || manifest.entries[i - 1].strPath < entry.strPath);
        Check(manifest.Find(entry.strPath) == &entry);
        Check(entry.nLine >= 2 && entry.nLine < lines);
        for (char c : win::TerminalText(entry.strPath)) {
            Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        }
    }
    const ManifestParse again = ParseManifest(FormatManifest(manifest.entries));
    Check(again.manifest && SameEntries(*again.manifest, manifest));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckParse(text);
    if (text.empty() || text.back() == '\n') {
        CheckParse(std::string(text) + "end " + win::HashToHex(win::HashOf(text)) + "\n");
    }
    return 0;
}
