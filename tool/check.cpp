#include "tool/check.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/destination_rules.h"
#include "core/settings_findings.h"
#include "platform/kernel/codepage.h"
#include "tool/check_texts.h"
#include "tool/delivery_files.h"
#include "tool/manifest_check.h"
#include "tool/text_fit_check.h"
#include "tool/text_form.h"
#include "tool/tree_check.h"

namespace {

// A setting 5 more than twice the installed size and this much above it asks for room that is
// not needed.
constexpr std::uint64_t kFarAbove = 1 << 20;

void ReportMissing(const DeliveryFile& file, const char* label, std::vector<Finding>& findings) {
    // Setup's own messages; it then goes on with every dialog's placeholders.
    const std::string what = std::string(file.bFound ? "Can't open " : "Can't find ") + label +
                             ". Using default values....";
    findings.push_back({Severity::Error, label, 0,
                        what + " (Setup shows this and every dialog keeps its placeholders)"});
}

void ReportValidation(const DeliveryFile& ini, const SettingsValidation& validation,
                      std::vector<Finding>& findings) {
    for (const SettingsFinding& finding : validation.findings) {
        if (finding.nLine == SettingsFinding::kNoLine) {
            continue;  // the closing summary repeats that there were findings
        }
        findings.push_back(
            {Severity::Error, "SETUP.INI", EditorLineOf(ini, std::size_t(finding.nLine)),
             "setting " + std::to_string(finding.nLine) + ": " + finding.strMessage});
    }
}

// Setting 5 against the tree, as the destination dialog's free-space check reads it.
void CheckSize(const DeliveryFile& ini, const TreeCheck& tree, std::vector<Finding>& findings) {
    const std::string setting = LineOr(ini.table, 5);
    const std::uint32_t read = ReadRequiredSize(setting);  // as the free-space check reads it
    const int line = EditorLineOf(ini, 5);
    const std::uint64_t installed = tree.nInstalledBytes;
    const std::uint64_t should = std::max(installed, std::uint64_t(kSmallestTotalSize));
    const std::string sizes = "the source folder installs " + std::to_string(tree.nFiles) +
                              " files of " + std::to_string(installed) + " bytes";
    if (installed > std::uint64_t(kLargestTotalSize)) {
        findings.push_back({Severity::Error, "SETUP.INI", line,
                            "setting 5: " + sizes + ", more than the " +
                                std::to_string(kLargestTotalSize) + " that setting 5 may hold"});
        return;
    }
    const std::string reads =
        "setting 5 reads as " + std::to_string(read) + " bytes to the free-space check";
    if (read < installed) {
        findings.push_back({Severity::Error, "SETUP.INI", line,
                            reads + (read == 0 ? ", so the check always passes" : "") + "; " +
                                sizes + ": setting 5 should hold " + std::to_string(should)});
    } else if (read > 2 * should && read - should > kFarAbove) {
        findings.push_back({Severity::Warning, "SETUP.INI", line,
                            reads + ", far more than needed: " + sizes +
                                ", and a reader with less free space is turned away (setting 5 "
                                "should hold " +
                                std::to_string(should) + ")"});
    } else {
        findings.push_back({Severity::Note, "SETUP.INI", line,
                            reads + ", which covers them: " + sizes +
                                " (setting 5 should hold at least " + std::to_string(should) +
                                ")"});
    }
}

void CheckCompression(const DeliveryFile& ini, bool compressed, const TreeCheck& tree,
                      std::vector<Finding>& findings) {
    findings.push_back({Severity::Note, "SETUP.INI", EditorLineOf(ini, 6),
                        std::string("setting 6: Setup copies ") +
                            (compressed ? "in compressed mode" : "plainly") + "; " +
                            std::to_string(tree.nSzdd) + " of " + std::to_string(tree.nFiles) +
                            " files are in SZDD form"});
}

// The checks name the two files in capitals; an editor needs the name they have on disk.
void NameFilesAsFound(const DeliveryFile& ini, const DeliveryFile& texts,
                      std::vector<Finding>& findings) {
    for (const DeliveryFile* file : {&ini, &texts}) {
        if (!file->bFound) {
            continue;
        }
        const std::string label = win::CharUpper(file->strName);
        const std::string found = std::filesystem::path(file->strHostPath).filename().string();
        for (Finding& finding : findings) {
            if (finding.strFile == label) {
                finding.strFile = found;
            }
        }
    }
}

// How findings name the source folder: its path below the delivery as it is on disk.
std::string FolderBelow(const std::string& hostFolder, const std::string& folder,
                        const std::string& sourceName) {
    const std::string relative =
        std::filesystem::path(folder).lexically_relative(hostFolder).string();
    return relative.empty() || relative.starts_with("..") ? sourceName : relative;
}

void CheckFiles(const std::string& hostFolder, const DeliveryFile& ini, const DeliveryFile& texts,
                bool measureTexts, std::vector<Finding>& findings) {
    if (!ini.bOpened) {
        ReportMissing(ini, "SETUP.INI", findings);
    } else {
        FindTextFormProblems(ini, "SETUP.INI", findings);
    }
    if (!texts.bOpened) {
        ReportMissing(texts, "SETUP.TXT", findings);
    } else {
        FindTextFormProblems(texts, "SETUP.TXT", findings);
    }
    // A file of LF line ends alone is one finding: what Setup makes of its values follows from
    // it and is left unsaid (text_form.h).
    const bool iniValues = ini.bOpened && !HasLfLineEndsOnly(ini);
    const bool textValues =
        texts.bOpened && !HasLfLineEndsOnly(texts) && CheckTexts(texts, findings);

    // Made whole at once: an assignment into an empty one is a false "maybe uninitialized" to
    // the compiler of the build root (gcc 10).
    const SettingsValidation validation =
        iniValues ? FindSettingsProblems(ini.table) : SettingsValidation{};
    if (iniValues) {
        ReportValidation(ini, validation, findings);
    }
    // Setup reads setting 0 only when both files loaded; else it copies from "Code".
    const bool configLoaded = ini.bOpened && texts.bOpened;
    const std::string sourceName = configLoaded ? LineOr(ini.table, 0) : "Code";
    const std::string sourceWhy =
        configLoaded ? "(setting 0)" : "(Setup's own name when SETUP.INI or SETUP.TXT is not read)";
    if (configLoaded && !iniValues) {
        return;  // the source folder is named by the whole file
    }
    if (iniValues && !texts.bOpened && win::CharUpper(LineOr(ini.table, 0)) != "CODE") {
        findings.push_back({Severity::Error, "SETUP.INI", EditorLineOf(ini, 0),
                            "setting 0 names '" + LineOr(ini.table, 0) +
                                "', but without SETUP.TXT the source folder becomes 'Code'"});
    }
    const std::optional<std::string> source = HostPathBelow(hostFolder, sourceName);
    struct stat st {};
    if (!source || stat(source->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        findings.push_back({Severity::Error, "SETUP.INI", EditorLineOf(ini, 0),
                            "the source folder '" + sourceName + "' " + sourceWhy +
                                " is missing: Setup says so and installs nothing"});
        return;
    }
    TreeCheckOptions options;
    options.strHostFolder = *source;
    options.strHostDelivery = hostFolder;
    options.strDestination = iniValues ? LineOr(ini.table, 1) : "";
    options.bCompressed = validation.compressed.value_or(false);
    options.strLabel = FolderBelow(hostFolder, *source, sourceName);
    const TreeCheck tree = CheckTree(options, findings);
    CheckManifest({hostFolder, *source, options.strLabel, options.bCompressed}, findings);
    if (tree.nEntries == 0) {
        findings.push_back({Severity::Error, options.strLabel, 0,
                            "the source folder is empty: Setup installs nothing"});
        return;
    }
    if (tree.nFiles == 0) {
        findings.push_back({Severity::Warning, options.strLabel, 0,
                            "the source folder holds no file that Setup would install"});
    }
    if (iniValues) {
        CheckSize(ini, tree, findings);
        CheckCompression(ini, options.bCompressed, tree, findings);
    }
    // Without both files every dialog keeps its own texts.
    if (measureTexts && iniValues && textValues) {
        CheckTextFit({&ini, &texts, tree.strLongestFileName}, findings);
    }
}

}  // namespace

std::vector<Finding> CheckDelivery(const std::string& hostFolder, bool measureTexts) {
    std::vector<Finding> findings;
    const DeliveryFile ini = ReadDeliveryFile(hostFolder, "Setup.ini");
    const DeliveryFile texts = ReadDeliveryFile(hostFolder, "Setup.txt");
    CheckFiles(hostFolder, ini, texts, measureTexts, findings);
    NameFilesAsFound(ini, texts, findings);
    SortFindings(findings);
    return findings;
}
