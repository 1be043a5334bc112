// The installation log: each entry's line, the totals, the file's place and name, that every
// line is on disk as soon as it is written, and that gathered lines lose none of that.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/install_log.h"
#include "engine_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Checks the installation log at two levels. Entry reports built by hand go through the formatting
// functions, whose results are compared with exact strings. Then an InstallLog is driven through
// Begin, Entry, Flush and End against a real folder under Home(), and its file is read back, often
// while the log is still open. The fixed start time 1798931096 makes file names and headings
// predictable, but only with TZ set to UTC beforehand. TZ and XDG_STATE_HOME belong to the whole
// process, so the file tests set them before Begin, which picks the file's place.
EntryReport Report(EntryOutcome outcome, std::string path, std::int64_t bytes = 0,
                   win::DWORD error = 0, std::string detail = "") {
    EntryReport report;
    report.path = std::move(path);
    // Built from report.path, because path itself was moved from on the line above. The separator
    // is left as given, so "sub/f.txt" keeps its forward slash here.
    report.target = "C:\\Book\\" + report.path;
    report.outcome = outcome;
    report.bytes = bytes;
    report.error = error;
    report.detail = std::move(detail);
    return report;
}

// Takes no error or detail, so a case that needs one sets it on the returned report.
EntryReport Folder(std::string path, EntryOutcome outcome = EntryOutcome::Copied) {
    EntryReport report = Report(outcome, std::move(path));
    report.folder = true;
    return report;
}

// std::getline drops the line end, so a last line cut short looks the same here as a whole one;
// tests that care look at the raw text's last character. Empty text gives no lines at all, and
// back() must not be called on that.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(InstallLogFormatTest, EachOutcomeAsOneLine) {
    // Rows to watch: one byte is written in the singular; a refused "sub/f.txt" comes out with a
    // backslash; a detail starting with "was not installed: " loses those words, since the line
    // already says refused; a refusal without detail gets a sentence of its own; and a failure
    // with a detail shows it before the error's text.
    const struct {
        EntryReport report;
        const char* line;
    } kCases[] = {
        {Report(EntryOutcome::Copied, "a.txt", 1), "copied: a.txt -> C:\\Book\\a.txt, 1 byte"},
        {Report(EntryOutcome::Replaced, "sub\\b.txt", 300),
         "replaced: sub\\b.txt -> C:\\Book\\sub\\b.txt, 300 bytes"},
        {Report(EntryOutcome::Kept, "c.txt"),
         "kept: c.txt: the reader kept the existing C:\\Book\\c.txt"},
        {Report(EntryOutcome::Refused, "d.txt", 0, win::ERROR_CRC,
                "its bytes differ from SETUP.SUM (damaged or cut short)"),
         "refused by SETUP.SUM: d.txt: its bytes differ from SETUP.SUM (damaged or cut short)"},
        {Report(EntryOutcome::Refused, "sub/f.txt", 0, win::ERROR_CRC,
                "was not installed: its bytes differ from SETUP.SUM (damaged or cut short)"),
         "refused by SETUP.SUM: sub\\f.txt: its bytes differ from SETUP.SUM (damaged or cut "
         "short)"},
        {Report(EntryOutcome::Refused, "e.txt"),
         "refused by SETUP.SUM: e.txt: SETUP.SUM does not vouch for it"},
        {Report(EntryOutcome::Failed, "f.bin", 0, win::ERROR_DISK_FULL),
         "failed: f.bin -> C:\\Book\\f.bin: the disk is full"},
        {Report(EntryOutcome::Failed, "g.bin", 0, win::ERROR_ACCESS_DENIED),
         "failed: g.bin -> C:\\Book\\g.bin: access is denied"},
        {Report(EntryOutcome::Failed, "h.bin", 0, win::ERROR_DISK_FULL, "cannot be copied"),
         "failed: h.bin -> C:\\Book\\h.bin: cannot be copied: the disk is full"},
        {Report(EntryOutcome::LinkOutside, "etc"),
         "not copied: etc: a link that leads outside the delivery"},
        {Folder(".git", EntryOutcome::LeftBehind),
         "left behind: .git\\: its name starts with a dot"},
        {Report(EntryOutcome::GivenUp, "big.bin"),
         "given up: big.bin: the cancel stopped it, C:\\Book\\big.bin is as it was"},
        {Folder("sub"), "folder: sub\\ -> C:\\Book\\sub"},
        {[] {
             // A lambda, because the detail has to be set after Folder has built the report.
             EntryReport there = Folder("old");
             there.detail = "already there";
             return there;
         }(),
         "folder: old\\ -> C:\\Book\\old (already there)"},
        {Folder("locked", EntryOutcome::Failed),
         "failed: locked\\ -> C:\\Book\\locked: access is denied"},
        // A name with a line end stays on its line.
        {Report(EntryOutcome::Copied, "two\nlines", 2),
         "copied: two\\x0alines -> C:\\Book\\two\\x0alines, 2 bytes"},
    };
    for (const auto& c : kCases) {
        EntryReport report = c.report;
        // The table is const and Folder leaves the error at 0, so the error is put on a copy. The
        // "locked" row needs it to end in "access is denied".
        if (report.folder && report.outcome == EntryOutcome::Failed) {
            report.error = win::ERROR_ACCESS_DENIED;
        }
        EXPECT_EQ(FormatLogEntry(report), c.line);
    }
}

TEST(InstallLogFormatTest, TotalsCountEveryOutcomeAndTheBytesWritten) {
    LogTotals totals;
    // Folder("sub") has the outcome Copied but counts as the 1 folder, so "2 copied" is a and b
    // alone. The folder ".x" goes under left behind and not under folders. The bytes are 10 + 5
    // from the copied files and 7 from the replaced one, 22 together.
    for (const EntryReport& report :
         {Folder("sub"), Report(EntryOutcome::Copied, "a", 10),
          Report(EntryOutcome::Copied, "b", 5), Report(EntryOutcome::Replaced, "c", 7),
          Report(EntryOutcome::Kept, "d"), Report(EntryOutcome::Refused, "e"),
          Report(EntryOutcome::Failed, "f"), Report(EntryOutcome::Failed, "g"),
          Report(EntryOutcome::LinkOutside, "h"), Folder(".x", EntryOutcome::LeftBehind),
          Report(EntryOutcome::GivenUp, "i")}) {
        Count(totals, report);
    }
    EXPECT_EQ(FormatLogTotals(totals),
              "totals: 2 copied, 1 replaced, 1 kept, 1 refused, 2 failed, 1 links outside, 1 left "
              "behind, 1 given up; 1 folder, 22 bytes written");
}

TEST(InstallLogFormatTest, TheFileIsNamedByTheBookAndTheTime) {
    // The stem holds local time, so the zone must be fixed, and tzset called to take it up, before
    // the first stem is made.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1798931096;  // 2027-01-02 23:04:56 UTC
    // The long title is cut to 40 characters before the time is added. A run of characters outside
    // the plain letters becomes one dash: the two bytes of "é" give one, and so does " / Ç".
    // Dashes at the start are dropped, so "../../etc" leaves "etc" and no path separator gets into
    // the name. An empty title becomes "book".
    const struct {
        const char* book;
        const char* stem;
    } kCases[] = {
        {"Small Machines: Building a Tiny Interpreter in C",
         "Small-Machines-Building-a-Tiny-Interpret-20270102-230456"},
        {"Données / Ça", "Donn-es-a-20270102-230456"},
        {"", "book-20270102-230456"},
        {"../../etc", "etc-20270102-230456"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(LogFileStem(c.book, when), c.stem) << c.book;
    }
}

TEST(InstallLogFormatTest, TheSealAsTheHeadingSaysIt) {
    EXPECT_EQ(DescribeSeal(nullptr), "no SETUP.SUM: the files are not checked");
    ManifestParse damaged;
    // The problem's text is quoted inside the sentence, so it has to read well in brackets.
    damaged.strProblem = "line 3 is not a file's line";
    EXPECT_EQ(DescribeSeal(&damaged),
              "SETUP.SUM is damaged (line 3 is not a file's line): it vouches for no file");
    ManifestParse good;
    // The manifest must hold a value before its entries can be reached through the arrow. Two
    // blank entries are enough, as the sentence gives just their number.
    good.manifest = Manifest{};
    good.manifest->entries.resize(2);
    EXPECT_EQ(DescribeSeal(&good), "SETUP.SUM lists 2 files");
}

class InstallLogFileTest : public EngineTest {
  protected:
    static DeliveryFacts Facts() {
        DeliveryFacts facts;
        facts.strDelivery = "Z:\\media\\disc";
        facts.bConfigLoaded = true;
        // Seven settings, one of them empty, which must still get its line, "setting 2: ". With
        // the title, start time, delivery, source folder, mode, seal and destination they make a
        // heading of 14 lines, a number the gathering test counts on; a setting added here changes
        // it there.
        facts.settings = {"Code", "C:\\Book", "", "NULL", "Book Files", "80000", "UNCOMPRESSED"};
        facts.strBook = "The Book";
        facts.strSource = "Code";
        facts.strSeal = "no SETUP.SUM: the files are not checked";
        facts.strDest = "C:\\Book";
        return facts;
    }
    // A missing folder gives an empty list, where directory_iterator would throw. The order is
    // unspecified, so callers check that there is one log before they use logs[0].
    static std::vector<fs::path> LogsIn(const fs::path& folder) {
        std::vector<fs::path> logs;
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                logs.push_back(entry.path());
            }
        }
        return logs;
    }
};

// Without XDG_STATE_HOME: ~/.local/state/Setup; each line is in the file once written, before
// the run ends; the log's path is standard error's last line, after a failed entry's own line.
TEST_F(InstallLogFileTest, WrittenAsTheCopyGoesInTheStateFolder) {
    unsetenv("XDG_STATE_HOME");
    setenv("TZ", "UTC", 1);
    tzset();
    // Captured from before Begin, so the comparison at the end also shows that the heading, the
    // folder and the copied file print nothing to standard error.
    testing::internal::CaptureStderr();
    InstallLog log;
    log.Begin(Facts(), 1798931096);
    log.Entry(Folder("sub"));
    log.Entry(Report(EntryOutcome::Copied, "sub\\a.txt", 12));
    const std::vector<fs::path> logs = LogsIn(Home() / ".local/state/Setup");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].filename(), "The-Book-20270102-230456.log");
    // Read while the log is still open and before End, so neither closing nor destroying it can be
    // what put the line on disk.
    const std::vector<std::string> early = Lines(ReadWholeFile(logs[0]));
    ASSERT_FALSE(early.empty());
    EXPECT_EQ(early.back(), "copied: sub\\a.txt -> C:\\Book\\sub\\a.txt, 12 bytes");

    log.Entry(Report(EntryOutcome::Failed, "b.bin", 0, win::ERROR_DISK_FULL));
    log.End(InstallOutcome::Failed);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Lines(ReadWholeFile(logs[0])),
              (std::vector<std::string>{
                  "Setup installation log",
                  "started: 2027-01-02 23:04:56 +0000",
                  "delivery: Z:\\media\\disc",
                  "setting 0: Code",
                  "setting 1: C:\\Book",
                  "setting 2: ",
                  "setting 3: NULL",
                  "setting 4: Book Files",
                  "setting 5: 80000",
                  "setting 6: UNCOMPRESSED",
                  "source folder: Code",
                  "mode: uncompressed (each file copied as it is)",
                  "seal: no SETUP.SUM: the files are not checked",
                  "destination: C:\\Book",
                  "folder: sub\\ -> C:\\Book\\sub",
                  "copied: sub\\a.txt -> C:\\Book\\sub\\a.txt, 12 bytes",
                  "failed: b.bin -> C:\\Book\\b.bin: the disk is full",
                  "outcome: failed (the installation is not complete)",
                  "totals: 1 copied, 0 replaced, 0 kept, 0 refused, 1 failed, 0 links outside, 0 "
                  "left behind, 0 given up; 1 folder, 12 bytes written",
              }));
    EXPECT_EQ(Lines(err), (std::vector<std::string>{
                              "Setup: failed: b.bin -> C:\\Book\\b.bin: the disk is full",
                              "Setup: the installation log is " + logs[0].string(),
                          }));
}

// XDG_STATE_HOME first; a second run in the same second gets a name of its own.
TEST_F(InstallLogFileTest, TheReadersStateHomeAndOneFileARun) {
    const fs::path state = Home() / "state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    for (int run = 0; run < 2; ++run) {
        InstallLog log;
        // The same book and the same second give both runs the same stem, so the second has to
        // find another name and not write over the first.
        log.Begin(Facts(), 1798931096);
        log.End(InstallOutcome::Finished);
    }
    unsetenv("XDG_STATE_HOME");
    const std::vector<fs::path> logs = LogsIn(state / "Setup");
    EXPECT_EQ(logs.size(), 2u);
    EXPECT_FALSE(fs::exists(Home() / ".local/state/Setup"));
    for (const fs::path& path : logs) {
        const std::vector<std::string> lines = Lines(ReadWholeFile(path));
        // Guards the index below: the totals are the last line and the outcome is the one before
        // it.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "outcome: finished");
    }
}

// Gathered in blocks, the log ends as the same file as one written a line at a time; before its
// end the file holds whole lines only, a failed entry's line is there before standard error
// says it, a Flush writes everything, and a log dropped without its end keeps what it gathered.
TEST_F(InstallLogFileTest, GatheredLinesLoseNothingAndEndAsTheSameFile) {
    setenv("TZ", "UTC", 1);
    tzset();
    constexpr int kEntries = 2000;  // more than two blocks' worth
    std::vector<std::string> texts;
    for (const bool gather : {false, true}) {
        // A folder for each way of writing, so that each finds a single log there and both logs
        // can bear the same name.
        const fs::path state = Home() / (gather ? "gathered" : "at-once");
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        // Declared outside the inner block because the file is read again after the log is
        // destroyed. The lambda holds it by reference and reads the file afresh at each call.
        fs::path path;
        const auto text = [&] { return ReadWholeFile(path); };
        {
            InstallLog log;
            if (gather) {
                // Asked for before Begin, yet the heading is still expected on disk as soon as
                // Begin returns.
                log.Gather();
            }
            log.Begin(Facts(), 1798931096);
            const std::vector<fs::path> logs = LogsIn(state / "Setup");
            ASSERT_EQ(logs.size(), 1u);
            path = logs[0];
            EXPECT_EQ(Lines(text()).back(), "destination: C:\\Book") << "the heading at once";
            for (int i = 0; i < kEntries; ++i) {
                log.Entry(Report(EntryOutcome::Copied, "f" + std::to_string(i), i));
            }
            const std::string partial = text();
            ASSERT_FALSE(partial.empty());
            EXPECT_EQ(partial.back(), '\n') << "a line cut short";
            // The heading's 14 lines plus half of the 2000 entries: more than 1014 lines must be
            // there with no Flush or End so far.
            EXPECT_GT(Lines(partial).size(), 14u + kEntries / 2) << "no block went out";

            testing::internal::CaptureStderr();
            log.Entry(Report(EntryOutcome::Failed, "bad", 0, win::ERROR_DISK_FULL));
            // Read straight after Entry returns, with no Flush between, so the failure itself must
            // have pushed out the lines gathered before it.
            const std::string afterFailure = text();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(Lines(afterFailure).back(), "failed: bad -> C:\\Book\\bad: the disk is full");
            EXPECT_EQ(Lines(err).back(), "Setup: failed: bad -> C:\\Book\\bad: the disk is full");

            log.Entry(Report(EntryOutcome::Copied, "flushed", 1));
            log.Flush();
            EXPECT_EQ(Lines(text()).back(), "copied: flushed -> C:\\Book\\flushed, 1 byte");
            // Neither flushed nor ended: the log's destructor at the close of this block has to
            // write it.
            log.Entry(Report(EntryOutcome::Copied, "dropped", 2));
        }
        EXPECT_EQ(Lines(text()).back(), "copied: dropped -> C:\\Book\\dropped, 2 bytes")
            << (gather ? "gathered" : "at once");
        texts.push_back(text());
    }
    unsetenv("XDG_STATE_HOME");
    // 14 heading lines, 2000 entries and the three named bad, flushed and dropped make 2017. End
    // was not called, so there is no outcome or totals line.
    EXPECT_EQ(Lines(texts[0]).size(), 14u + kEntries + 3);
    EXPECT_EQ(texts[0], texts[1]);
}

// A state folder that cannot hold the log: said once, and the run goes on without a log.
TEST_F(InstallLogFileTest, ALogThatCannotBeMadeIsSaidOnceAndTheRunGoesOn) {
    // A plain file in the folder's place, so "Setup" cannot be created beneath it.
    Write("not-a-folder", "a file where the state folder should be");
    setenv("XDG_STATE_HOME", (Home() / "not-a-folder").c_str(), 1);
    testing::internal::CaptureStderr();
    InstallLog log;
    log.Begin(Facts(), 1798931096);
    log.Entry(Report(EntryOutcome::Copied, "a.txt", 1));
    log.End(InstallOutcome::Finished);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("XDG_STATE_HOME");
    // Exactly one line for the whole run: Begin reports the trouble, while Entry and End add
    // nothing, not even a path to the log.
    EXPECT_EQ(Lines(err),
              (std::vector<std::string>{"Setup: no installation log could be made in '" +
                                        (Home() / "not-a-folder/Setup").string() +
                                        "': a folder of its path is not there"}));
    // The totals are counted even though there is no file to write them to.
    EXPECT_EQ(log.Totals().nCopied, 1);
}

}  // namespace
