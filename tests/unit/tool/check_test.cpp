// `check` on the example delivery (nothing but notes) and on a table of broken copies of it:
// each gives its finding exactly once, in its file at its line, and makes the run fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/kernel/szdd_encode.h"
#include "tests/support/editor_encodings.h"
#include "tests/support/run_unprivileged.h"
#include "tests/unit/tool/tool_test_support.h"
#include "tool/check.h"

namespace {
using namespace tooltest;
namespace fs = std::filesystem;

// Replaces a line of a configuration file that ends every line in CR LF.
void SetLine(const std::string& dir, const char* name, std::size_t index,
             const std::string& value) {
    std::vector<std::string> lines = SplitCrLf(ReadText(dir + "/" + name));
    // at() throws for an index past the last line, so a case that names a line the example lacks
    // fails loudly instead of writing out of bounds.
    lines.at(index) = value;
    WriteText(dir + "/" + name, Join(lines));
}

// Replaces the whole file with exactly these bytes. The caller supplies the line ends and any
// byte-order mark, which is what lets the cases below write LF, a lone CR or UTF-16.
void WriteTexts(const std::string& dir, const std::string& text) {
    WriteText(dir + "/SETUP.TXT", text);
}

// Returns the SZDD form of a file and leaves the file itself alone. A caller may write the result
// back to the same path, because the argument is fully read and encoded before the write begins.
Bytes Compressed(const std::string& path) {
    Bytes out;
    win::szdd::Encode(lztest::ReadBytes(path), '_', out);
    return out;
}

// One way to spoil the example: breakIt changes a fresh copy in place, and the other fields
// describe the single finding that must come out of it. Other findings in the same run are not
// compared, so a change with side effects can still be a case.
struct BrokenDelivery {
    const char* name;
    std::function<void(const std::string& dir)> breakIt;
    Severity severity;
    // Relative to the delivery's folder and spelled as on disk. It is a std::string because
    // several names are put together from repeated letters.
    std::string file;
    // 0 stands for a finding about a file or folder as a whole, such as a missing SETUP.TXT or an
    // entry below Code.
    int line;  // as an editor numbers it
    // A stretch of the message, long enough to tell the finding from others at the same place.
    const char* text;
};

// The expected 267 characters are these 250 plus 17 for the example's destination and the
// backslash behind it, so a new default destination in the example changes that number. This
// constant must stay above kBroken, which reads it while it is being initialised; objects of one
// source file are initialised in the order they are written.
const std::string kLongName(250, 'x');
// 3 characters of drive and root plus 200 letters make 203. With the separating backslash 204 are
// used, which leaves 55 for a name within the limit of 259.
const std::string kLongDestination = "C:\\" + std::string(200, 'd');

// Each entry runs on its own copy of the example, so entries do not depend on their order. The
// severity must be Error or Warning, because the loop over this table also expects the run to
// count as having problems.
const BrokenDelivery kBroken[] = {
    // The settings validation, each message at its setting's line.
    {"setting-0-illegal-character", [](auto& d) { SetLine(d, "SETUP.INI", 0, "Co?de"); },
     Severity::Error, "SETUP.INI", 1, "illegal character '?'"},
    {"setting-1-without-drive", [](auto& d) { SetLine(d, "SETUP.INI", 1, "SmallMachines"); },
     Severity::Error, "SETUP.INI", 2, "It should be an entry like"},
    {"setting-3-unknown-folder", [](auto& d) { SetLine(d, "SETUP.INI", 3, "Desk"); },
     Severity::Error, "SETUP.INI", 4, "either 'NULL,'"},
    {"setting-5-with-a-letter", [](auto& d) { SetLine(d, "SETUP.INI", 5, "80k"); }, Severity::Error,
     "SETUP.INI", 6, "illegal character 'K'"},
    {"setting-6-unknown-word", [](auto& d) { SetLine(d, "SETUP.INI", 6, "ZIPPED"); },
     Severity::Error, "SETUP.INI", 7, "either 'COMPRESSED'"},
    // Setting 5 against the tree.
    {"setting-5-below-the-tree", [](auto& d) { SetLine(d, "SETUP.INI", 5, "60000"); },
     Severity::Error, "SETUP.INI", 6, "reads as 60000 bytes to the free-space check; "},
    {"setting-5-far-above-the-tree", [](auto& d) { SetLine(d, "SETUP.INI", 5, "600000000"); },
     Severity::Warning, "SETUP.INI", 6, "reads as 600000000 bytes to the free-space check, far"},
    {"setting-5-negative", [](auto& d) { SetLine(d, "SETUP.INI", 5, "-80000"); }, Severity::Error,
     "SETUP.INI", 6, "illegal character '-'"},
    // The source folder.
    {"source-folder-missing", [](auto& d) { SetLine(d, "SETUP.INI", 0, "Nowhere"); },
     Severity::Error, "SETUP.INI", 1, "'Nowhere' (setting 0) is missing"},
    // Without SETUP.TXT Setup ignores setting 0 and copies from Code.
    {"texts-missing-source-becomes-code",
     [](auto& d) {
         // Setting 0 and the folder are renamed together, so they still agree with each other. The
         // folder is reported missing purely because the fallback name Code no longer exists.
         fs::remove(d + "/SETUP.TXT");
         SetLine(d, "SETUP.INI", 0, "Files");
         fs::rename(d + "/Code", d + "/Files");
     },
     Severity::Error, "SETUP.INI", 1, "the source folder 'Code' (Setup's own name"},
    {"texts-missing-setting-0-unused",
     [](auto& d) {
         // Code stays in place here, so the fallback finds its folder and what remains to report
         // is that the name in setting 0 has no effect.
         fs::remove(d + "/SETUP.TXT");
         SetLine(d, "SETUP.INI", 0, "Files");
     },
     Severity::Error, "SETUP.INI", 1,
     "names 'Files', but without SETUP.TXT the source folder "
     "becomes 'Code'"},
    {"source-folder-empty",
     [](auto& d) {
         // Removing and recreating the folder keeps it present but empty, which is a different
         // finding from a missing source folder.
         fs::remove_all(d + "/Code");
         fs::create_directory(d + "/Code");
     },
     Severity::Error, "Code", 0, "the source folder is empty"},
    {"source-folder-with-only-a-dot-folder",
     [](auto& d) {
         // The folder is not empty on disk, but its one file lies below a folder whose name begins
         // with a dot, which Setup leaves out. That makes it a warning, where a truly empty folder
         // is an error.
         fs::remove_all(d + "/Code");
         fs::create_directories(d + "/Code/.git");
         WriteText(d + "/Code/.git/HEAD", "ref");
     },
     Severity::Warning, "Code", 0, "holds no file that Setup would install"},
    // Entries the copy would fail on.
    {"name-with-backslash", [](auto& d) { WriteText(d + "/Code/a\\b.txt", "x"); }, Severity::Error,
     "Code/a\\b.txt", 0, "holds a backslash or begins with a drive"},
    {"name-with-colon", [](auto& d) { WriteText(d + "/Code/src/c:d.txt", "x"); }, Severity::Error,
     "Code/src/c:d.txt", 0, "holds a backslash or begins with a drive"},
    {"target-path-of-267-characters", [](auto& d) { WriteText(d + "/Code/" + kLongName, "x"); },
     Severity::Error, "Code/" + kLongName, 0, "its path is 267 characters"},
    // Under a default destination of 203 characters a name of 56 makes a target of 260
    // characters; one of 55 makes 259, which fits.
    {"file-target-of-260-characters",
     [](auto& d) {
         SetLine(d, "SETUP.INI", 1, kLongDestination);
         WriteText(d + "/Code/" + std::string(56, 'f'), "x");
     },
     Severity::Error, "Code/" + std::string(56, 'f'), 0,
     "its path is 260 characters, more than 259: Setup does not copy it"},
    {"folder-target-of-260-characters",
     [](auto& d) {
         SetLine(d, "SETUP.INI", 1, kLongDestination);
         fs::create_directories(d + "/Code/" + std::string(56, 'g'));
         // This file's own target would be 203 + 1 + 56 + 1 + 5 = 266 characters. The expected
         // finding sits at the folder, and its words "or anything in it" cover the file.
         WriteText(d + "/Code/" + std::string(56, 'g') + "/x.txt", "x");
     },
     Severity::Error, "Code/" + std::string(56, 'g'), 0,
     "its path is 260 characters, more than 259: Setup does not copy it or anything in it"},
    {"folder-target-of-259-characters-holds-a-file-too-long",
     [](auto& d) {
         SetLine(d, "SETUP.INI", 1, kLongDestination);
         // The folder's target is 203 + 1 + 55 = 259 characters and still fits; adding the
         // backslash and the five characters of x.txt gives the 265 in the message, so the finding
         // belongs to the file.
         fs::create_directories(d + "/Code/" + std::string(55, 'h'));
         WriteText(d + "/Code/" + std::string(55, 'h') + "/x.txt", "x");
     },
     Severity::Error, "Code/" + std::string(55, 'h') + "/x.txt", 0, "its path is 265 characters"},
    {"dangling-link", [](auto& d) { fs::create_symlink("nowhere", d + "/Code/gone"); },
     Severity::Error, "Code/gone", 0, "whose target is missing"},
    {"fifo", [](auto& d) { mkfifo((d + "/Code/pipe").c_str(), 0644); }, Severity::Error,
     "Code/pipe", 0, "a FIFO"},
    {"link-to-a-device-outside-the-delivery",
     [](auto& d) { fs::create_symlink("/dev/null", d + "/Code/null"); }, Severity::Error,
     "Code/null", 0, "leads outside the delivery's folder"},
    {"link-to-a-fifo-beside-the-source-folder",
     [](auto& d) {
         // The pipe lies inside the delivery but outside Code, so the link is not refused for
         // leading out, as the one to /dev/null is, and gets judged by what it points to. The ".."
         // is resolved from the folder that holds the link.
         mkfifo((d + "/pipe").c_str(), 0644);
         fs::create_symlink("../pipe", d + "/Code/pipe");
     },
     Severity::Error, "Code/pipe", 0, "a FIFO"},
    // Setting 6 against the files.
    {"compressed-but-plain-file", [](auto& d) { SetLine(d, "SETUP.INI", 6, "COMPRESSED"); },
     Severity::Warning, "Code/README.TXT", 0, "not in SZDD form"},
    {"compressed-file-cut-short",
     [](auto& d) {
         Bytes bytes = Compressed(d + "/Code/README.TXT");
         // Cutting off the second half leaves the front of the stream as it was, so the size
         // stored there promises more data than the file still has.
         bytes.resize(bytes.size() / 2);
         lztest::WriteBytes(d + "/Code/README.TXT", bytes);
         SetLine(d, "SETUP.INI", 6, "COMPRESSED");
     },
     Severity::Error, "Code/README.TXT", 0, "does not expand cleanly: it ends before"},
    {"compressed-file-of-unknown-mode",
     [](auto& d) {
         Bytes bytes = Compressed(d + "/Code/README.TXT");
         // Byte 8 follows the eight-byte SZDD signature and holds the mode, normally 'A'. Changing
         // it alone keeps the file recognisable as SZDD, so it is reported as an error and not as
         // a plain file.
         bytes[8] = 'B';
         lztest::WriteBytes(d + "/Code/README.TXT", bytes);
         SetLine(d, "SETUP.INI", 6, "COMPRESSED");
     },
     Severity::Error, "Code/README.TXT", 0, "unknown mode"},
    {"uncompressed-but-szdd-file",
     [](auto& d) { lztest::WriteBytes(d + "/Code/Makefile", Compressed(d + "/Code/Makefile")); },
     Severity::Warning, "Code/Makefile", 0, "says UNCOMPRESSED"},
    // SETUP.TXT as the dialogs use it.
    {"texts-of-26-lines",
     [](auto& d) {
         auto lines = ExampleLines("SETUP.TXT");
         // Drops text 26, the last one. The finding has no line of its own to point at, so it goes
         // to the last line present, which an editor numbers 26.
         lines.pop_back();
         WriteTexts(d, Join(lines));
     },
     Severity::Error, "SETUP.TXT", 26,
     "has 26 texts, not 27: text 26 keeps its dialog's placeholder"},
    {"texts-of-20-lines",
     [](auto& d) {
         auto lines = ExampleLines("SETUP.TXT");
         lines.resize(20);
         WriteTexts(d, Join(lines));
     },
     Severity::Error, "SETUP.TXT", 20, "has 20 texts, not 27: texts 20 to 26 keep"},
    {"line-18-without-argument",
     [](auto& d) { SetLine(d, "SETUP.TXT", 18, "This folder already holds that file."); },
     Severity::Error, "SETUP.TXT", 19, "text 18 holds 0 '%s'"},
    {"line-20-with-two-arguments", [](auto& d) { SetLine(d, "SETUP.TXT", 20, "on %s at %s"); },
     Severity::Error, "SETUP.TXT", 21, "text 20 holds 2 '%s'"},
    // Below a comment line the editor's line is one more than the text's place in Setup's count.
    {"line-20-with-two-arguments-below-a-comment",
     [](auto& d) {
         auto lines = ExampleLines("SETUP.TXT");
         lines[20] = "on %s at %s";
         WriteTexts(d, "; first edition\r\n" + Join(lines));
     },
     Severity::Error, "SETUP.TXT", 22, "text 20 holds 2 '%s'"},
    {"line-20-escaped-percent-only", [](auto& d) { SetLine(d, "SETUP.TXT", 20, "100%% on"); },
     Severity::Error, "SETUP.TXT", 21, "text 20 holds 0 '%s'"},
    {"ok-and-cancel-share-a-mnemonic", [](auto& d) { SetLine(d, "SETUP.TXT", 1, "&Out"); },
     Severity::Error, "SETUP.TXT", 2,
     "texts 0 and 1 are buttons of the same dialog with the same mnemonic 'O', in 'Cancel "
     "Setup' (text 8), 'Replace File?' (text 17), 'Choose a Destination Folder' (text 6)"},
    {"yes-to-all-shares-cancels-mnemonic", [](auto& d) { SetLine(d, "SETUP.TXT", 22, "&cancel"); },
     Severity::Error, "SETUP.TXT", 23,
     "texts 1 and 22 are buttons of the same dialog with the same mnemonic 'C', in "
     "'Replace File?' (text 17)"},
    // What Setup reads differently from what an editor shows.
    {"lf-line-ends", [](auto& d) { WriteTexts(d, Join(ExampleLines("SETUP.TXT"), "\n")); },
     Severity::Error, "SETUP.TXT", 1,
     "the line ends are LF alone, without CR: Setup ends lines only at a CR, so it reads the "
     "whole file as one line (text 0 holds all of it, every other text is missing); save it with "
     "CR LF line ends"},
    {"lf-line-end-in-one-line",
     [](auto& d) {
         auto lines = ExampleLines("SETUP.TXT");
         WriteTexts(d, Join({lines.begin(), lines.begin() + 4}) + Join({lines[4]}, "\n") +
                           Join({lines.begin() + 5, lines.end()}));
     },
     Severity::Error, "SETUP.TXT", 5,
     "a line end of LF alone: Setup ends lines only at a CR, so it reads text 4 as one line with "
     "what follows"},
    {"lone-cr",
     [](auto& d) {
         auto lines = ExampleLines("SETUP.TXT");
         // Built like the LF case, but with a CR behind text 4. Setup does end a line at a CR, so
         // the texts keep their places and this is a warning instead of an error.
         WriteTexts(d, Join({lines.begin(), lines.begin() + 4}) + Join({lines[4]}, "\r") +
                           Join({lines.begin() + 5, lines.end()}));
     },
     Severity::Warning, "SETUP.TXT", 5, "a CR without LF"},
    {"nul-byte", [](auto& d) { SetLine(d, "SETUP.TXT", 10, std::string("Inst\0alling", 11)); },
     Severity::Error, "SETUP.TXT", 11, "a NUL byte"},
    {"utf16-without-mark",
     [](auto& d) {
         WriteTexts(d, EditorBytes(ExampleLines("SETUP.TXT"), EditorForm::Utf16Le).substr(2));
     },
     Severity::Error, "SETUP.TXT", 1,
     "a NUL byte: Setup stops reading the file there and ignores the rest; the file looks like "
     "UTF-16 without a byte-order mark: save it as UTF-8"},
    {"latin-1-byte", [](auto& d) { SetLine(d, "SETUP.TXT", 5, "Caf\xE9"); }, Severity::Warning,
     "SETUP.TXT", 6, "not UTF-8"},
    {"line-of-1100-bytes", [](auto& d) { SetLine(d, "SETUP.TXT", 7, std::string(1100, 'a')); },
     Severity::Warning, "SETUP.TXT", 8, "text 7 is 1100 bytes long: Setup cuts it to 1023"},
    {"setting-of-1100-bytes", [](auto& d) { SetLine(d, "SETUP.INI", 2, std::string(1100, 'n')); },
     Severity::Warning, "SETUP.INI", 3, "setting 2 is 1100 bytes long: Setup cuts it to 1023"},
    {"begins-with-a-line-end",
     [](auto& d) { WriteTexts(d, "\r\n" + Join(ExampleLines("SETUP.TXT"))); }, Severity::Warning,
     "SETUP.TXT", 1,
     "begins with a line end: Setup reads an empty text 0 and every other text "
     "moves down by one"},
    {"past-the-read-limit", [](auto& d) { SetLine(d, "SETUP.TXT", 26, std::string(9000, 'a')); },
     Severity::Error, "SETUP.TXT", 27, "reads only the first 8192"},
    {"texts-missing", [](auto& d) { fs::remove(d + "/SETUP.TXT"); }, Severity::Error, "SETUP.TXT",
     0, "Can't find SETUP.TXT"},
    {"settings-missing", [](auto& d) { fs::remove(d + "/SETUP.INI"); }, Severity::Error,
     "SETUP.INI", 0, "Can't find SETUP.INI"},
    {"settings-a-folder",
     [](auto& d) {
         // The real file has to go first so that the folder is the sole entry of that name. The
         // folder is in lower case to show that the name is matched without regard to case and
         // that the finding repeats the spelling on disk.
         fs::remove(d + "/SETUP.INI");
         fs::create_directory(d + "/setup.ini");
     },
     Severity::Error, "setup.ini", 0, "Can't open SETUP.INI"},
};

// The baseline for the other tests here, which spoil copies of this same example: a warning or
// error in the untouched copy would blur what their changes cause.
TEST(ToolCheck, ExampleDeliveryHasNothingButNotes) {
    TempDir dir;
    CopyExample(dir.path());
    const std::vector<Finding> findings = CheckDelivery(dir.path());
    ExpectOnlyNotes(findings);
    EXPECT_EQ(CountFindings(findings, Severity::Note, "Code/.build", 0, "begins with a dot"), 1);
    EXPECT_EQ(CountFindings(findings, Severity::Note, "SETUP.INI", 6, "which covers them"), 1);
    // Setting 6 is the seventh line. The 13 comes from the example's own content, so adding or
    // removing files there means changing this text.
    EXPECT_EQ(CountFindings(findings, Severity::Note, "SETUP.INI", 7, "0 of 13 files"), 1);
}

TEST(ToolCheck, EachBrokenDeliveryGivesItsFindingOnce) {
    for (const BrokenDelivery& broken : kBroken) {
        SCOPED_TRACE(broken.name);
        // A new folder in each round keeps one entry's damage out of the next.
        TempDir dir;
        CopyExample(dir.path());
        broken.breakIt(dir.path());
        const std::vector<Finding> findings = CheckDelivery(dir.path());
        EXPECT_EQ(CountFindings(findings, broken.severity, broken.file, broken.line, broken.text),
                  1)
            << [&] {
                   // Lists the run's findings for the failure message. GoogleTest evaluates what
                   // is streamed into an expectation just when it fails, so passing cases do not
                   // pay for this.
                   std::string all;
                   for (const Finding& f : findings)
                       all += FormatFinding(f) + "\n";
                   return all;
               }();
        // Checked apart from the count: a finding can be present with the right text and still not
        // make the run fail if it is taken for a note.
        EXPECT_TRUE(HasProblems(findings));
    }
}

// Gives the example's texts with one taken out; the later ones move up by one. The index must be
// that of an existing line, since erasing at the end is undefined. No file is touched until the
// caller writes the lines.
std::vector<std::string> WithoutLine(std::size_t index) {
    std::vector<std::string> lines = ExampleLines("SETUP.TXT");
    lines.erase(lines.begin() + long(index));
    return lines;
}

// The new text takes the given place and the later ones move down. Unlike in WithoutLine, the
// index may equal the number of lines, which appends: 27 puts a text behind text 26.
std::vector<std::string> WithLine(std::size_t index, const std::string& text) {
    std::vector<std::string> lines = ExampleLines("SETUP.TXT");
    lines.insert(lines.begin() + long(index), text);
    return lines;
}

// A line too few or too many in SETUP.TXT is one finding, at the first line whose text looks
// shifted (the gap lies above it; a line too many may be that line itself), found from the
// kind of text each place takes. A gap at the end shifts nothing and keeps its own finding.
TEST(ToolCheck, ShiftedTextsAreOneFinding) {
    // Long enough to read like a message, so it stands out in a button's place but passes in a
    // message's place.
    const std::string note = "Setup notes for the second edition, which adds a chapter";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Severity severity;
        int line;  // the editor's
        const char* text;
    };
    const Case cases[] = {
        {"text-0-missing", WithoutLine(0), Severity::Error, 2,
         "a line is missing above it (Setup shows it as text 1, the place of a button, but it "
         "reads like a caption or short label)"},
        {"text-5-missing", WithoutLine(5), Severity::Error, 6,
         "a line is missing above it (Setup shows it as text 5, the place of a message"},
        {"text-18-missing", WithoutLine(18), Severity::Error, 19,
         "a line is missing above it (Setup shows it as text 18, the place of a line with '%s'"},
        {"text-24-missing", WithoutLine(24), Severity::Error, 25,
         "from this line on the texts look shifted by one: a line is missing above it (Setup "
         "shows it as text 24"},
        {"text-26-missing", WithoutLine(26), Severity::Error, 26,
         "has 26 texts, not 27: text 26 keeps"},
        {"extra-before-text-1", WithLine(1, note), Severity::Error, 2,
         "an extra line above it, or this one (Setup shows it as text 1, the place of a button, "
         "but it reads like a message)"},
        {"extra-before-text-9", WithLine(9, note), Severity::Error, 11,
         "an extra line above it, or this one (Setup shows it as text 10"},
        {"text-4-twice", WithLine(4, "Welcome"), Severity::Error, 6,
         "an extra line above it, or this one (Setup shows it as text 5"},
        {"extra-at-the-end", WithLine(27, note), Severity::Warning, 28,
         "has 28 texts, not 27: Setup shows none after text 26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CopyExample(dir.path());
        WriteTexts(dir.path(), Join(c.lines));
        const std::vector<Finding> findings = CheckDelivery(dir.path());
        EXPECT_EQ(CountFindings(findings, c.severity, "SETUP.TXT", c.line, c.text), 1) << [&] {
            std::string all;
            for (const Finding& f : findings)
                all += FormatFinding(f) + "\n";
            return all;
        }();
        int problems = 0;
        for (const Finding& f : findings) {
            problems += f.severity == Severity::Note ? 0 : 1;
        }
        EXPECT_EQ(problems, 1);
    }
}

// A file of LF line ends alone is one finding; what Setup makes of its values follows from it and
// is not reported. Without SETUP.TXT the source folder is Code whatever SETUP.INI holds, so the
// tree is still checked.
TEST(ToolCheck, LfLineEndsAloneAreOneFinding) {
    struct Case {
        const char* name;
        std::vector<std::string> lfFiles;
        bool removeTexts;
        int errors;
        int notes;  // the source folder's dot-folder, settings 5 and 6
    };
    // With settings unread the source folder is unknown, so its notes vanish. With bad texts
    // alone, the settings still work and give all three. In the last case the second error is the
    // missing SETUP.TXT, and the one note is Code's dot-folder, since the fallback name lets the
    // tree be checked.
    const Case cases[] = {
        {"settings", {"SETUP.INI"}, false, 1, 0},
        {"texts", {"SETUP.TXT"}, false, 1, 3},
        {"both", {"SETUP.INI", "SETUP.TXT"}, false, 2, 0},
        {"settings-without-texts", {"SETUP.INI"}, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CopyExample(dir.path());
        for (const std::string& name : c.lfFiles) {
            WriteText(dir / name, Join(ExampleLines(name), "\n"));
        }
        if (c.removeTexts) {
            fs::remove(dir / "SETUP.TXT");
        }
        const std::vector<Finding> findings = CheckDelivery(dir.path());
        // Indexed by the severity's numeric value, so the three severities must keep the values 0
        // to 2; a fourth would write past the array.
        int counts[3] = {0, 0, 0};
        for (const Finding& f : findings) {
            ++counts[static_cast<int>(f.severity)];
        }
        for (const std::string& name : c.lfFiles) {
            EXPECT_EQ(CountFindings(findings, Severity::Error, name, 1,
                                    "the line ends are LF alone, without CR"),
                      1);
        }
        EXPECT_EQ(counts[static_cast<int>(Severity::Error)], c.errors);
        // Any warning here would be a consequence of the line ends reported a second time, as a
        // cut or oddly read value.
        EXPECT_EQ(counts[static_cast<int>(Severity::Warning)], 0);
        EXPECT_EQ(counts[static_cast<int>(Severity::Note)], c.notes);
    }
}

// The forms editors save the two files in, through check: each is one finding a file (a note
// where Setup reads the file as the publisher meant it), and where Setup reads the values they
// are checked as in the example: the source folder is found and its size judged.
TEST(ToolCheck, EncodingsAreOneFindingAFile) {
    struct Case {
        const char* name;
        EditorForm form;
        Severity severity;
        const char* text;
        int textsLine;  // the finding's line in SETUP.TXT; in SETUP.INI it is line 1
        // False for LF alone, where Setup sees one long line and no usable settings. The notes on
        // setting 5 and the dot-folder must then be absent.
        bool valuesRead;
    };
    const Case cases[] = {
        {"utf8-with-mark", EditorForm::Utf8WithMark, Severity::Note,
         "a UTF-8 byte-order mark, as some editors write: Setup skips it", 1, true},
        {"utf16-le", EditorForm::Utf16Le, Severity::Note,
         "UTF-16 (little-endian) with a byte-order mark, as an editor's \"Unicode\" writes: "
         "Setup reads the text it holds",
         1, true},
        {"utf16-be", EditorForm::Utf16Be, Severity::Note,
         "UTF-16 (big-endian) with a byte-order mark, as an editor's \"Unicode\" writes: Setup "
         "reads the text it holds, but other tools may not (compress --update-ini refuses it); "
         "save it as UTF-8",
         1, true},
        {"latin-1", EditorForm::Latin1, Severity::Warning,
         "bytes that are not UTF-8: Setup reads such a text as Windows-1252, so it shows this "
         "line as '",
         5, true},
        {"cr-only", EditorForm::CrOnly, Severity::Note,
         "the line ends are CR alone, as old Mac editors write them: Setup reads them as it "
         "reads CR LF",
         1, true},
        {"lf-only", EditorForm::LfOnly, Severity::Error, "the line ends are LF alone, without CR",
         1, false},
    };
    // What the example itself gets: the source folder's dot-folder and settings 5 and 6.
    const char* const kExampleNotes[] = {"begins with a dot", "which covers them", "setting 6:"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CopyExample(dir.path());
        // Every file holds a letter beyond ASCII: the source folder is "Données", and text 4.
        fs::rename(dir / "Code", dir / "Données");
        std::vector<std::string> settings = ExampleLines("SETUP.INI");
        // The folder on disk keeps its UTF-8 name while this setting is written in the form under
        // test, so the folder is found just when the setting is decoded correctly.
        settings[0] = "Données";
        std::vector<std::string> texts = ExampleLines("SETUP.TXT");
        texts[4] = "Bienvenue à l'installation";
        WriteText(dir / "SETUP.INI", EditorBytes(settings, c.form));
        WriteText(dir / "SETUP.TXT", EditorBytes(texts, c.form));
        const std::vector<Finding> findings = CheckDelivery(dir.path());
        std::string all;
        int others = 0;
        for (const Finding& f : findings) {
            all += FormatFinding(f) + "\n";
            // Counts findings that match none of the example's usual notes. The total must be 2,
            // one for each file, so a form that sets off a second finding anywhere fails even if
            // its text was not foreseen.
            others += std::none_of(
                std::begin(kExampleNotes), std::end(kExampleNotes),
                [&](const char* note) { return f.strMessage.find(note) != std::string::npos; });
        }
        EXPECT_EQ(CountFindings(findings, c.severity, "SETUP.INI", 1, c.text), 1) << all;
        EXPECT_EQ(CountFindings(findings, c.severity, "SETUP.TXT", c.textsLine, c.text), 1) << all;
        EXPECT_EQ(others, 2) << all;
        EXPECT_EQ(CountFindings(findings, Severity::Note, "SETUP.INI", 6, "which covers them"),
                  c.valuesRead ? 1 : 0)
            << all;
        // The path carries the accented folder name, so this note proves that setting 0 was
        // decoded and the tree behind it was walked.
        EXPECT_EQ(CountFindings(findings, Severity::Note, "Données/.build", 0, "begins with a dot"),
                  c.valuesRead ? 1 : 0)
            << all;
        EXPECT_EQ(HasProblems(findings), c.severity != Severity::Note) << all;
    }
}

// A folder that can be entered but not listed is no empty folder: Setup's copy of it fails.
// Permission bits stop nothing for root, so the case needs an unprivileged user.
TEST(ToolCheck, FolderThatCannotBeListedIsACopyFailure) {
    if (!RunsUnprivileged()) {
        GTEST_SKIP() << kNeedsUnprivileged;
    }
    TempDir dir;
    CopyExample(dir.path());
    fs::create_directories(dir / "Code/Unlisted");
    WriteText(dir / "Code/Unlisted/a.txt", "x");
    // 0311 gives the owner write and enter permission but no read permission: paths through the
    // folder work, listing it does not. The file has to be written before this, and the check run
    // while it holds.
    ASSERT_EQ(chmod((dir / "Code/Unlisted").c_str(), 0311), 0);
    const std::vector<Finding> findings = CheckDelivery(dir.path());
    // Restored right after the check and before the expectations, since a recursive delete of the
    // tree has to list this folder as well.
    ASSERT_EQ(chmod((dir / "Code/Unlisted").c_str(), 0755), 0);
    EXPECT_EQ(CountFindings(findings, Severity::Error, "Code/Unlisted", 0,
                            "the folder cannot be listed: Setup's copy of it fails"),
              1);
    EXPECT_TRUE(HasProblems(findings));
}

// A target path of 259 characters is copied, for a file and for a folder.
TEST(ToolCheck, TargetPathsOf259CharactersAreNoFinding) {
    TempDir dir;
    CopyExample(dir.path());
    SetLine(dir.path(), "SETUP.INI", 1, kLongDestination);
    WriteText(dir.path() + "/Code/" + std::string(55, 'f'), "x");
    // The folder is left empty on purpose: its own target is 203 + 1 + 55 = 259 characters, and
    // anything inside would go past the limit.
    fs::create_directories(dir / ("Code/" + std::string(55, 'g')));
    const std::vector<Finding> findings = CheckDelivery(dir.path());
    ExpectOnlyNotes(findings);
}

// A colon inside a name is copied as it is: only a drive prefix changes a path's meaning.
TEST(ToolCheck, AColonInsideANameIsNoFinding) {
    TempDir dir;
    CopyExample(dir.path());
    // The colon comes after two letters, so it cannot be read as a drive. The broken delivery with
    // c:d.txt, one letter and a colon, is the opposite case.
    WriteText(dir.path() + "/Code/ab:c.txt", "x");
    const std::vector<Finding> findings = CheckDelivery(dir.path());
    ExpectOnlyNotes(findings);
}

// The source folder's size in Setup's count: compressed files at their expanded size, folders
// whose name begins with a dot left out, links followed.
TEST(ToolCheck, InstalledSizeCountsWhatSetupInstalls) {
    TempDir dir;
    CopyExample(dir.path());
    fs::remove_all(dir / "Code");
    fs::create_directories(dir / "Code/.git");
    // Would raise the total to 195000 if folders beginning with a dot were counted.
    WriteText(dir / "Code/.git/big", std::string(50'000, 'g'));
    WriteText(dir / "Code/a.txt", std::string(70'000, 'a'));
    WriteText(dir / "Code/b.txt", std::string(5'000, 'b'));
    // The link holds a name, not content, so it still leads to a.txt after that file is replaced
    // by its compressed form below, and it counts with the expanded size.
    fs::create_symlink("a.txt", dir / "Code/link-to-a");
    lztest::WriteBytes(dir / "Code/b.txt", Compressed(dir / "Code/b.txt"));
    lztest::WriteBytes(dir / "Code/a.txt", Compressed(dir / "Code/a.txt"));
    SetLine(dir.path(), "SETUP.INI", 6, "COMPRESSED");
    // Chosen to lie between the possible totals: the two real files make 75000 and would fit,
    // while the link's 70000 more give 145000 and do not. The error therefore appears just when
    // the link is followed and the sizes are the expanded ones.
    SetLine(dir.path(), "SETUP.INI", 5, "100000");
    const std::vector<Finding> findings = CheckDelivery(dir.path());
    EXPECT_EQ(CountFindings(findings, Severity::Error, "SETUP.INI", 6,
                            "installs 3 files of 145000 bytes: setting 5 should hold 145000"),
              1);
    // Following the link for the size does not silence the separate note about the link itself.
    EXPECT_EQ(CountFindings(findings, Severity::Note, "Code/link-to-a", 0, "symbolic link"), 1);
}

}  // namespace
