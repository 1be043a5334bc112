#pragma once
// The installation log: what the run installs from where to where, one line for each entry in
// copy order as the copy is done with it, then the outcome and the totals. One file a run in the
// reader's state folder; each line is written at once, or once gathered with others in a block,
// so a killed run leaves what was done up to its last block.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/manifest.h"
#include "engine/completion.h"
#include "engine/entry_report.h"
#include "platform/kernel/log_file.h"

// What the heading says of the delivery, read by the worker once it may begin.
struct DeliveryFacts {
    std::string strDelivery;            // the start directory, where SETUP.INI is
    bool bConfigLoaded = false;         // both configuration files were read
    std::vector<std::string> settings;  // SETUP.INI's lines as read
    std::string strBook;                // the book's title, line 2 of SETUP.TXT
    std::string strSource;              // the source folder
    bool bCompressed = false;
    std::string strSeal;  // what SETUP.SUM vouches for, in a few words
    std::string strDest;  // the destination folder, as the reader confirmed it
};

struct LogTotals {
    int nCopied = 0;
    int nReplaced = 0;
    int nKept = 0;
    int nRefused = 0;
    int nFailed = 0;
    int nLinksOutside = 0;
    int nLeftBehind = 0;
    int nGivenUp = 0;
    int nFolders = 0;  // created or found, and entered
    std::int64_t nBytes = 0;
};

// The lines of the log, without the file.
std::vector<std::string> FormatLogHeading(const DeliveryFacts& facts, std::time_t started);
std::string FormatLogEntry(const EntryReport& report);
std::string FormatLogOutcome(InstallOutcome outcome);
std::string FormatLogTotals(const LogTotals& totals);
// The file's name without its extension: the book's title and the local time it started.
std::string LogFileStem(const std::string& book, std::time_t started);
// The log's folder: Setup's own in the reader's state folder.
std::string LogFolder();
// What SETUP.SUM's parse vouches for, for the heading (null: there is none).
std::string DescribeSeal(const ManifestParse* manifest);
// Adds an entry's outcome to the totals.
void Count(LogTotals& totals, const EntryReport& report);

class InstallLog {
  public:
    InstallLog() = default;
    // What is gathered is written.
    ~InstallLog();
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    // From now on the lines are gathered and written a block at a time: once a block's worth
    // waits, once the oldest has waited a moment (seen at the next line or FlushIfDue), with a
    // failed entry's line before standard error says it, and at Flush and End.
    void Gather();
    // Writes what is gathered: before the run waits for the reader or the disk.
    void Flush();
    // Writes what is gathered once the oldest line has waited its moment: for a copy that
    // goes on between two lines (a large file).
    void FlushIfDue();
    // Opens the run's file and writes the heading; a log that cannot be made is said once on
    // standard error and the run goes on without it.
    void Begin(const DeliveryFacts& facts, std::time_t started);
    // On the worker: the entry's line, and a failed entry's line on standard error.
    void Entry(const EntryReport& report);
    // The final sync's refusal: on standard error and in the log.
    void SyncFailed(win::DWORD error);
    // On the interface thread, after the worker's notice: the outcome and the totals, then the
    // log's path as the last line on standard error.
    void End(InstallOutcome outcome);

    const std::string& Path() const { return m_file.Path(); }
    const LogTotals& Totals() const { return m_totals; }

  private:
    void Write(const std::string& line);
    void WriteNow(std::string_view lines);

    win::LogFile m_file;
    bool m_bGather = false;
    std::string m_strGathered;                       // whole lines, each with its line end
    std::chrono::steady_clock::time_point m_oldest;  // when the first of them was gathered
    LogTotals m_totals;
    std::string m_strDest;
    bool m_bBegun = false;
    bool m_bWriteFailed = false;
};

// Standard error's line for a final sync that was refused, where no log is kept.
void ReportSyncFailure(const std::string& destination, win::DWORD error);
