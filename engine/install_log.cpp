/*
 * Turns the reports of a run into plain lines of text, counts them, and appends both to one file.
 * The free functions do the wording and counting; the class decides when lines reach the file.
 * Entry sends each report through Count and FormatLogEntry to Write, which adds the line to one
 * buffer; Flush empties that buffer through WriteNow, where the file is written and a failure is
 * noted. Begin has to come first, since it opens the file and keeps the destination's name, and
 * End adds nothing to a run that never began.
 */
#include "engine/install_log.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/kernel/errors.h"
#include "platform/kernel/terminal_text.h"

namespace {

constexpr const char* kLogFolderName = "Setup";
constexpr std::size_t kBookLength = 40;
// FormatLogEntry cuts this opening off a refusal's detail, so its spelling must match the text
// that the detail begins with.
constexpr const char* kNotInstalled = "was not installed: ";
// Gathered lines go out in blocks of about this size (some 400 lines), or once the oldest has
// waited kGatherWait: a write a line cost a small file's copy about 2 microseconds.
constexpr std::size_t kGatherBlock = std::size_t{32} << 10;
constexpr std::chrono::milliseconds kGatherWait{50};

// One line of the log or of stderr: a name's control characters escaped, as on a terminal.
std::string OneLine(const std::string& text) {
    // Names, settings and paths pass through here because a line end inside one would break the
    // rule of one line for each entry.
    return win::TerminalText(text);
}

// A trailing backslash marks a folder: the file "docs/a.txt" is shown as "docs\a.txt", the folder
// "docs/img" as "docs\img\". An empty path is answered first, as a folder with no name would show
// as a lone backslash.
std::string EntryName(const EntryReport& report) {
    if (report.path.empty()) {
        return "(the source folder)";
    }
    // Shown as the targets are, in the Windows form.
    std::string path = report.path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return OneLine(report.folder ? path + "\\" : path);
}

// strftime returns 0 when the text does not fit the buffer, whose contents are then undefined, so
// the result is an empty string.
std::string LocalTime(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    return std::strftime(text, sizeof text, format, &local) > 0 ? text : "";
}

std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<std::string> FormatLogHeading(const DeliveryFacts& facts, std::time_t started) {
    std::vector<std::string> lines = {
        "Setup installation log",
        "started: " + LocalTime(started, "%Y-%m-%d %H:%M:%S %z"),
        "delivery: " + OneLine(facts.strDelivery),
    };
    if (facts.bConfigLoaded) {
        for (std::size_t i = 0; i < facts.settings.size(); ++i) {
            lines.push_back("setting " + std::to_string(i) + ": " + OneLine(facts.settings[i]));
        }
    } else {
        lines.emplace_back("settings: none (SETUP.INI or SETUP.TXT could not be read)");
    }
    lines.push_back("source folder: " + OneLine(facts.strSource));
    lines.emplace_back(facts.bCompressed ? "mode: compressed (each file expanded)"
                                         : "mode: uncompressed (each file copied as it is)");
    lines.push_back("seal: " + facts.strSeal);
    lines.push_back("destination: " + OneLine(facts.strDest));
    return lines;
}

std::string FormatLogEntry(const EntryReport& report) {
    const std::string name = EntryName(report);
    const std::string target = OneLine(report.target);
    const std::string arrow = report.target.empty() ? "" : " -> " + target;
    const std::string detail = OneLine(report.detail);
    // The colon goes in only between two parts: a detail and an error give "detail: error text",
    // and either one alone stands without it. Only the Failed case uses this.
    std::string reason = detail;
    if (report.error != win::ERROR_SUCCESS) {
        reason += (reason.empty() ? "" : ": ") + win::ErrorReason(report.error);
    }
    const std::string bytes = ", " + Plural(report.bytes, "byte", "bytes");
    switch (report.outcome) {
        case EntryOutcome::Copied:
            if (report.folder) {
                return "folder: " + name + arrow + (detail.empty() ? "" : " (" + detail + ")");
            }
            return "copied: " + name + arrow + bytes;
        case EntryOutcome::Replaced:
            return "replaced: " + name + arrow + bytes;
        case EntryOutcome::Kept:
            return "kept: " + name + ": the reader kept the existing " + target;
        // rfind with position 0 tests only the start of the detail. "was not installed: wrong
        // size" begins with the 19 characters of kNotInstalled and is logged as "wrong size"; any
        // other detail is kept whole.
        case EntryOutcome::Refused:
            // "refused" says already that it was not installed.
            return "refused by SETUP.SUM: " + name + ": " +
                   (detail.empty() ? "SETUP.SUM does not vouch for it"
                                   : detail.substr(detail.rfind(kNotInstalled, 0) == 0
                                                       ? std::string_view(kNotInstalled).size()
                                                       : 0));
        case EntryOutcome::Failed:
            return "failed: " + name + arrow + ": " +
                   (reason.empty() ? "it could not be copied" : reason);
        case EntryOutcome::LinkOutside:
            return "not copied: " + name + ": " +
                   (detail.empty() ? "a link that leads outside the delivery" : detail);
        case EntryOutcome::LeftBehind:
            return "left behind: " + name + ": " +
                   (detail.empty() ? "its name starts with a dot" : detail);
        case EntryOutcome::GivenUp:
            return "given up: " + name + ": the cancel stopped it, " + target + " is as it was";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a new outcome without a case.
    return "?: " + name;
}

std::string FormatLogOutcome(InstallOutcome outcome) {
    switch (outcome) {
        case InstallOutcome::Finished:
            return "outcome: finished";
        case InstallOutcome::Failed:
            return "outcome: failed (the installation is not complete)";
        case InstallOutcome::Cancelled:
            return "outcome: cancelled by the reader";
        case InstallOutcome::Abandoned:
            return "outcome: stopped before the copy";
    }
    return "outcome: ?";
}

std::string FormatLogTotals(const LogTotals& totals) {
    return "totals: " + std::to_string(totals.nCopied) + " copied, " +
           std::to_string(totals.nReplaced) + " replaced, " + std::to_string(totals.nKept) +
           " kept, " + std::to_string(totals.nRefused) + " refused, " +
           std::to_string(totals.nFailed) + " failed, " + std::to_string(totals.nLinksOutside) +
           " links outside, " + std::to_string(totals.nLeftBehind) + " left behind, " +
           std::to_string(totals.nGivenUp) + " given up; " +
           Plural(totals.nFolders, "folder", "folders") + ", " +
           Plural(totals.nBytes, "byte", "bytes") + " written";
}

// Only ASCII letters and digits are kept, so no separator or dot from a title gets into the file
// name. Each run of other characters becomes one hyphen, and none is put at the start: "C++
// Primer, 2nd" gives "C-Primer-2nd", followed by a hyphen and the time.
std::string LogFileStem(const std::string& book, std::time_t started) {
    std::string stem;
    for (const char c : book) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            stem += c;
        } else if (!stem.empty() && stem.back() != '-') {
            stem += '-';
        }
        // Tested after each character, so the title's part never exceeds kBookLength; the cut can
        // fall just after a hyphen.
        if (stem.size() >= kBookLength) {
            break;
        }
    }
    // A hyphen left by the title's end or by the cut would double the one put before the time.
    while (!stem.empty() && stem.back() == '-') {
        stem.pop_back();
    }
    // An empty title, or one without an ASCII letter or digit, leaves nothing to name the file by.
    if (stem.empty()) {
        stem = "book";
    }
    return stem + "-" + LocalTime(started, "%Y%m%d-%H%M%S");
}

// Without a state folder the result stays empty; adding the name regardless would give "/Setup",
// at the root of the file system.
std::string LogFolder() {
    const std::string state = win::StateFolder();
    return state.empty() ? state : state + "/" + kLogFolderName;
}

std::string DescribeSeal(const ManifestParse* manifest) {
    if (manifest == nullptr) {
        return "no SETUP.SUM: the files are not checked";
    }
    if (!manifest->manifest) {
        return "SETUP.SUM is damaged (" + manifest->strProblem + "): it vouches for no file";
    }
    return "SETUP.SUM lists " +
           Plural(static_cast<std::int64_t>(manifest->manifest->entries.size()), "file", "files");
}

// Only a folder with the outcome Copied goes into nFolders; one that failed or was left behind is
// counted together with the files of that outcome.
void Count(LogTotals& totals, const EntryReport& report) {
    switch (report.outcome) {
        case EntryOutcome::Copied:
            ++(report.folder ? totals.nFolders : totals.nCopied);
            break;
        case EntryOutcome::Replaced:
            ++totals.nReplaced;
            break;
        case EntryOutcome::Kept:
            ++totals.nKept;
            break;
        case EntryOutcome::Refused:
            ++totals.nRefused;
            break;
        case EntryOutcome::Failed:
            ++totals.nFailed;
            break;
        case EntryOutcome::LinkOutside:
            ++totals.nLinksOutside;
            break;
        case EntryOutcome::LeftBehind:
            ++totals.nLeftBehind;
            break;
        case EntryOutcome::GivenUp:
            ++totals.nGivenUp;
            break;
    }
    totals.nBytes += report.bytes;
}

// The members are destroyed after this body, so m_file still exists for the last write.
InstallLog::~InstallLog() {
    Flush();
}

void InstallLog::Gather() {
    m_bGather = true;
}

// The buffer is cleared even when the write failed: those lines are dropped, not tried again.
void InstallLog::Flush() {
    if (!m_strGathered.empty()) {
        WriteNow(m_strGathered);
        m_strGathered.clear();
    }
}

// m_oldest means something only while lines wait, hence the test for an empty buffer first. The
// steady clock keeps the wait right when the system time is changed.
void InstallLog::FlushIfDue() {
    if (!m_strGathered.empty() && std::chrono::steady_clock::now() - m_oldest >= kGatherWait) {
        Flush();
    }
}

void InstallLog::Begin(const DeliveryFacts& facts, std::time_t started) {
    m_bBegun = true;
    // Kept before the file is opened, because SyncFailed names the destination on standard error
    // even when there is no log.
    m_strDest = facts.strDest;
    m_file = win::LogFile::CreateIn(LogFolder(), LogFileStem(facts.strBook, started), ".log");
    if (!m_file.IsOpen()) {
        std::fprintf(stderr, "Setup: no installation log could be made in '%s': %s\n",
                     OneLine(LogFolder()).c_str(), win::ErrorReason(win::GetLastError()).c_str());
        return;
    }
    // The heading in one write.
    std::string heading;
    for (const std::string& line : FormatLogHeading(facts, started)) {
        heading += line;
        heading += '\n';
    }
    // Goes past the buffer, so the heading is written at once even when Gather was called before.
    WriteNow(heading);
}

void InstallLog::Entry(const EntryReport& report) {
    // Counted before the line is written, so the totals stay right when the log could not be made
    // or its writing has failed.
    Count(m_totals, report);
    const std::string line = FormatLogEntry(report);
    Write(line);
    // What SETUP.SUM refuses or misses, the manifest's check has named on stderr already.
    if (report.outcome == EntryOutcome::Failed &&
        report.detail.find("SETUP.SUM") == std::string::npos) {
        Flush();
        std::fprintf(stderr, "Setup: %s\n", line.c_str());
    }
}

// Adds a line but no count: the totals speak of entries, and this failure belongs to none of them.
void InstallLog::SyncFailed(win::DWORD error) {
    Write("failed: the final write to disk of " + OneLine(m_strDest) + ": " +
          win::ErrorReason(error));
    Flush();
    ReportSyncFailure(m_strDest, error);
}

void InstallLog::End(InstallOutcome outcome) {
    if (!m_bBegun) {
        return;
    }
    Write(FormatLogOutcome(outcome));
    Write(FormatLogTotals(m_totals));
    Flush();
    if (m_file.IsOpen()) {
        std::fprintf(stderr, "Setup: the installation log is %s\n", OneLine(m_file.Path()).c_str());
    }
}

void InstallLog::Write(const std::string& line) {
    if (!m_file.IsOpen() || m_bWriteFailed) {
        return;
    }
    if (!m_bGather) {
        // Assigning loses nothing: gathering is never switched off again, and until it is switched
        // on each call leaves the buffer empty.
        m_strGathered = line;
        m_strGathered += '\n';
        Flush();
        return;
    }
    // Must come before the line is added, as the empty buffer is what shows that this line is the
    // oldest.
    if (m_strGathered.empty()) {
        m_oldest = std::chrono::steady_clock::now();
    }
    m_strGathered += line;
    m_strGathered += '\n';
    // Tested after adding, so a block always ends with a whole line and may pass the limit: 32,700
    // bytes waiting and a line of 100 make 32,800, over 32,768, and go out together.
    if (m_strGathered.size() >= kGatherBlock) {
        Flush();
    } else {
        FlushIfDue();
    }
}

// m_bWriteFailed is never reset, so the first failed write ends the log for the run. The test is
// repeated here because Begin and Flush do not come through Write.
void InstallLog::WriteNow(std::string_view lines) {
    if (!m_file.IsOpen() || m_bWriteFailed) {
        return;
    }
    if (!m_file.WriteLines(lines)) {
        // A full disk refuses the log too: said once, and the copy goes on.
        m_bWriteFailed = true;
        std::fprintf(stderr, "Setup: the installation log '%s' could not be written on: %s\n",
                     OneLine(m_file.Path()).c_str(), win::ErrorReason(win::GetLastError()).c_str());
    }
}

// SyncFailed calls this too, so the message reads the same with and without a log.
void ReportSyncFailure(const std::string& destination, win::DWORD error) {
    std::fprintf(stderr, "Setup: the files in '%s' could not all be written to disk: %s\n",
                 OneLine(destination).c_str(), win::ErrorReason(error).c_str());
}
