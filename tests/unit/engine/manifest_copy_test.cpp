// The copy against the delivery's manifest, plain and compressed: a table of damaged
// deliveries, each installed over an older copy. A file that the manifest does not vouch for,
// or whose written bytes differ from it, is not installed (the older one is kept, nothing half
// written beside it), the copy fails, and standard error names the file; every other file is
// installed. Without a manifest the copy is what it always was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/manifest.h"
#include "engine/copy_tree.h"
#include "engine/manifest_check.h"
#include "engine_fixture.h"
#include "platform/kernel/szdd.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mscompress.h"

namespace fs = std::filesystem;

namespace {

// The book's files below src, and the older copy already installed.
const std::map<std::string, std::string> kFiles = {
    {"a.txt", std::string(3000, 'a') + "the end of a\n"},
    {"Sub/b.txt", "the second file, b\n"},
    {"Sub/Deeper/c.txt", std::string(5000, 'c') + "the end of c\n"},
};

std::string Older(const std::string& path) {
    return "an older " + path + "\n";
}

std::string Expanded(const std::string& bytes) {
    std::vector<std::uint8_t> out;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (win::szdd::Expand(std::span(data, bytes.size()), out) != win::szdd::Result::Ok) {
        return "(not SZDD)";
    }
    return std::string(out.begin(), out.end());
}

// Changes one byte of a source file so that what Setup writes for it differs at the same size:
// in SZDD form, a byte whose change still expands to the header's length.
void FlipByte(const fs::path& host, bool compressed) {
    const std::string original = ReadWholeFile(host);
    for (std::size_t at = original.size() / 2; at < original.size(); ++at) {
        std::string flipped = original;
        flipped[at] ^= 0x01;
        const std::string written = compressed ? Expanded(flipped) : flipped;
        const std::string before = compressed ? Expanded(original) : original;
        if (written.size() == before.size() && written != before) {
            WriteWholeFile(host, flipped);
            return;
        }
    }
    FAIL() << "no byte of " << host << " can be changed that way";
}

struct DamagedDelivery {
    const char* name;
    // Damages the delivery (in its start directory, $HOME) after it was sealed.
    std::function<void(bool compressed)> damage;
    std::vector<std::string> kept;  // files whose older copy stays, in the copy's order
    const char* told;               // what standard error says of each, after its name
    std::size_t nQuestions;         // files asked about: only those the manifest vouches for
    // In compressed mode, when it differs: a cut SZDD file fails its expansion first.
    const char* toldCompressed = nullptr;
};

const fs::path kSource = "src";

fs::path HomeFolder() {
    return std::getenv("HOME");
}

constexpr const char* kDiffers =
    "was not installed: its bytes differ from SETUP.SUM (damaged or cut short)";

const DamagedDelivery kDamaged[] = {
    {"a-flipped-byte",
     [](bool compressed) { FlipByte(HomeFolder() / kSource / "a.txt", compressed); },
     {"a.txt"},
     kDiffers,
     3},
    {"a-truncated-file",
     [](bool) { fs::resize_file(HomeFolder() / kSource / "Sub/Deeper/c.txt", 60); },
     {"Sub/Deeper/c.txt"},
     kDiffers,
     3,
     "was not installed: it cannot be read or expanded whole (damaged or cut short)"},
    {"an-extra-file",
     [](bool) { WriteWholeFile(HomeFolder() / kSource / "Sub/extra.txt", "not sealed\n"); },
     {"Sub/extra.txt"},
     "was not installed: it is not in SETUP.SUM",
     3},
    {"a-missing-file",
     [](bool) { fs::remove(HomeFolder() / kSource / "Sub/b.txt"); },
     {"Sub/b.txt"},
     "is listed in SETUP.SUM but missing from the source folder",
     2},
    {"a-damaged-manifest",
     [](bool) {
         std::string text = ReadWholeFile(HomeFolder() / "SETUP.SUM");
         text[text.find(" 19 ") + 2] = '8';  // b's size
         WriteWholeFile(HomeFolder() / "SETUP.SUM", text);
     },
     {"a.txt", "Sub/b.txt", "Sub/Deeper/c.txt"},
     "was not installed: SETUP.SUM is damaged (its own checksum does not match its lines), so it "
     "cannot vouch for any file",
     0},
};

struct ManifestCase {
    const DamagedDelivery* delivery;
    bool compressed;
};

void PrintTo(const ManifestCase& c, std::ostream* out) {
    *out << c.delivery->name << (c.compressed ? "-compressed" : "-plain");
}

class ManifestCopyTest : public EngineTest {
  protected:
    // The delivery in $HOME with its manifest, and the older copy in dest (an older extra.txt
    // and b.txt too, so that every refused file has one to keep).
    void MakeSealedDelivery(bool compressed) {
        std::vector<ManifestEntry> entries;
        for (const auto& [path, bytes] : kFiles) {
            Write(kSource / path, bytes);
            if (compressed) {
                MscompressInPlace(Home() / kSource / path);
            }
            entries.push_back({path, bytes.size(), win::HashOf(bytes), 0});
        }
        Write("SETUP.SUM", FormatManifest(entries));
        for (const std::string path : {"a.txt", "Sub/b.txt", "Sub/Deeper/c.txt", "Sub/extra.txt"}) {
            Write("dest" / fs::path(path), Older(path));
        }
    }

    CopyOutcome Install(bool compressed, std::string& told) {
        fs::current_path(Home());
        const std::optional<ManifestParse> manifest = ReadDeliveryManifest();
        CopyOptions options = Options();
        options.bCompressed = compressed;
        options.pManifest = manifest ? &*manifest : nullptr;
        EnterFolder(kSource);
        testing::internal::CaptureStderr();
        const CopyOutcome outcome = CopyTree(options, m_observer);
        told = testing::internal::GetCapturedStderr();
        return outcome;
    }
};

class DamagedDeliveryTest : public ManifestCopyTest,
                            public testing::WithParamInterface<ManifestCase> {};

TEST_P(DamagedDeliveryTest, KeepsTheOlderFileAndNamesIt) {
    const DamagedDelivery& delivery = *GetParam().delivery;
    const bool compressed = GetParam().compressed;
    MakeSealedDelivery(compressed);
    delivery.damage(compressed);

    std::string told;
    const CopyOutcome outcome = Install(compressed, told);

    EXPECT_TRUE(outcome.bFailed);
    std::string expectedTold;
    for (const std::string& path : delivery.kept) {
        EXPECT_EQ(Read("dest" / fs::path(path)), Older(path)) << path;
        const char* told = compressed && delivery.toldCompressed != nullptr
                               ? delivery.toldCompressed
                               : delivery.told;
        expectedTold += "Setup: 'src/" + path + "' " + told + "\n";
    }
    EXPECT_EQ(told, expectedTold);
    // Each kept file's report says why: refused by the manifest, or failed where its bytes
    // could not be read whole or it is missing.
    for (const std::string& path : delivery.kept) {
        const auto report = std::find_if(m_observer.entries.begin(), m_observer.entries.end(),
                                         [&](const EntryReport& r) { return r.path == path; });
        ASSERT_NE(report, m_observer.entries.end()) << path;
        const bool failed = std::string(delivery.told).find("missing") != std::string::npos ||
                            (compressed && delivery.toldCompressed != nullptr);
        EXPECT_EQ(report->outcome, failed ? EntryOutcome::Failed : EntryOutcome::Refused) << path;
        EXPECT_EQ(report->bytes, 0) << path;
    }
    for (const auto& [path, bytes] : kFiles) {
        if (std::find(delivery.kept.begin(), delivery.kept.end(), path) == delivery.kept.end()) {
            EXPECT_EQ(Read("dest" / fs::path(path)), bytes) << path;
        }
    }
    // Nothing half written: the older copy's names and no others.
    EXPECT_EQ(Tree("dest"), (std::set<std::string>{"Sub/", "Sub/Deeper/", "Sub/Deeper/c.txt",
                                                   "Sub/b.txt", "Sub/extra.txt", "a.txt"}));
    // A refused file is not asked about; an installed one over its older copy is.
    EXPECT_EQ(m_observer.questions.size(), delivery.nQuestions);
}

std::vector<ManifestCase> AllCases() {
    std::vector<ManifestCase> cases;
    for (const DamagedDelivery& delivery : kDamaged) {
        cases.push_back({&delivery, false});
        cases.push_back({&delivery, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedDeliveryTest, testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                             std::string name = std::string(info.param.delivery->name) +
                                                (info.param.compressed ? "_compressed" : "_plain");
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(ManifestCopyTest, ASealedDeliveryIsInstalledWhole) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        fs::remove_all(Home() / kSource);
        MakeSealedDelivery(compressed);
        std::string told;
        const CopyOutcome outcome = Install(compressed, told);
        EXPECT_FALSE(outcome.bFailed);
        EXPECT_EQ(told, "");
        for (const auto& [path, bytes] : kFiles) {
            EXPECT_EQ(Read("dest" / fs::path(path)), bytes) << path;
        }
    }
}

// Without a manifest nothing is checked: a damaged file is installed as it is, as always.
TEST_F(ManifestCopyTest, WithoutAManifestNothingIsChecked) {
    MakeSealedDelivery(false);
    fs::remove(Home() / "SETUP.SUM");
    FlipByte(Home() / kSource / "a.txt", false);
    std::string told;
    const CopyOutcome outcome = Install(false, told);
    EXPECT_FALSE(outcome.bFailed);
    EXPECT_EQ(told, "");
    EXPECT_EQ(Read("dest/a.txt"), ReadWholeFile(Home() / kSource / "a.txt"));
}

// Found in any letter case; a manifest that is there but cannot be read is a damaged one.
TEST_F(ManifestCopyTest, ReadsTheManifestBesideTheSettings) {
    fs::current_path(Home());
    EXPECT_FALSE(ReadDeliveryManifest());
    Write("setup.sum", FormatManifest({{"a.txt", 1, win::HashOf("a"), 0}}));
    const std::optional<ManifestParse> found = ReadDeliveryManifest();
    ASSERT_TRUE(found && found->manifest);
    EXPECT_NE(found->manifest->Find("a.txt"), nullptr);
    fs::remove(Home() / "setup.sum");
    fs::create_directory(Home() / "SETUP.SUM");
    const std::optional<ManifestParse> folder = ReadDeliveryManifest();
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->manifest);
    EXPECT_EQ(folder->strProblem, "it cannot be read");
}

}  // namespace
