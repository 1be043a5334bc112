/*
 * Checks the raw form of a settings or text file: where reading stopped, its line ends, line
 * lengths and encoding. FindTextFormProblems runs these checks in turn on the text and line spans
 * already held in the DeliveryFile and appends what they find. The public helpers turn a byte
 * offset or a value's index into the line number an editor shows and the name a message uses; the
 * checks share them with other callers.
 */
#include "tool/text_form.h"

#include <filesystem>
#include <string>

#include "core/config.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/unicode.h"

// Returns 0 both at the end of the text and for bytes that do not decode, so a caller that walks a
// text must step over such a byte itself or it would loop for ever.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    // The platform's own strict decoder, so that "UTF-8" means here what it means to Setup.
    std::size_t end = pos;
    // DecodeUtf8 moves end past the sequence it reads, which is what gives the length below.
    if (pos >= text.size() || win::detail::DecodeUtf8(text, end) == win::detail::kInvalidUtf8) {
        return 0;
    }
    return end - pos;
}

int EditorLine(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

// Returns 0, which is no editor line, for a value the file does not have.
int EditorLineOf(const DeliveryFile& file, std::size_t index) {
    return index < file.lines.size() ? EditorLine(file.read.strText, file.lines[index].nOffset) : 0;
}

// Compares the file's strName exactly, letter case included. That is not the label of the
// findings, which is written "SETUP.INI".
std::string ValueKind(const DeliveryFile& file) {
    return file.strName == "Setup.ini" ? "setting" : "text";
}

std::string ValueName(const DeliveryFile& file, std::size_t index) {
    return ValueKind(file) + " " + std::to_string(index);
}

namespace {

void Report(std::vector<Finding>& findings, Severity severity, const char* label, int line,
            std::string message) {
    findings.push_back({severity, label, line, std::move(message)});
}

// The text Setup splits into lines: within the read limit, in its encoding, up to a NUL.
std::string_view ReadPart(const DeliveryFile& file) {
    // The view points into file, so it must not outlive it.
    return file.read.strText;
}

bool HasCrLineEndsOnly(std::string_view text) {
    return text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos;
}

void FindLineEndProblems(const DeliveryFile& file, const char* label,
                         std::vector<Finding>& findings) {
    const std::string_view text = ReadPart(file);
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const ConfigLineSpan& span = file.lines[i];
        const std::string_view line = text.substr(span.nOffset, span.nLength);
        // Only the first LF in a span is reported, so a value that has swallowed several lines
        // gives one finding, placed at the line where the joining starts.
        if (const std::size_t lf = line.find('\n'); lf != std::string_view::npos) {
            Report(findings, Severity::Error, label, EditorLine(text, span.nOffset + lf),
                   "a line end of LF alone: Setup ends lines only at a CR, so it reads " +
                       ValueName(file, i) + " as one line with what follows (save with CR LF)");
        }
    }
    // With no LF in the file, nearly every CR would count as a lone one, so a single note takes
    // the place of the search below.
    if (HasCrLineEndsOnly(text)) {
        Report(findings, Severity::Note, label, 1,
               "the line ends are CR alone, as old Mac editors write them: Setup reads them as "
               "it reads CR LF, but some editors and tools show the file as one line (save it "
               "with CR LF to be safe)");
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A CR before another CR is passed over, as is one that ends the text: in "a\r\r\nb"
            // neither CR is reported.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n' &&
                text[i + 1] != '\r') {
                Report(findings, Severity::Warning, label, EditorLine(text, i),
                       "a CR without LF: Setup ends a line there, where many editors show none");
                // One warning for the file is enough, at the first such place.
                break;
            }
        }
    }
    // Values are numbered from 0 by their line, so an empty first line becomes value 0 and what
    // was meant as 0 is read as 1.
    if (!text.empty() && text[0] == '\r') {
        Report(findings, Severity::Warning, label, 1,
               "the file begins with a line end: Setup reads an empty " + ValueName(file, 0) +
                   " and every other " + ValueKind(file) + " moves down by one");
    }
}

void FindReadLimitProblems(const DeliveryFile& file, const char* label,
                           std::vector<Finding>& findings) {
    const std::string_view text = ReadPart(file);
    // The text ends where Setup stopped reading, so its end is on the line to name.
    const int endLine = EditorLine(text, text.size());
    // Tested before the size, so a file that has a NUL and is also too long gets only the NUL
    // finding, as that is where reading ended.
    if (file.read.bCutAtNul) {
        const std::string_view bytes = file.strBytes;
        // "A\0B\0" or "\0A\0B": what an editor's "Unicode" writes when it leaves out the mark.
        const bool utf16 = file.read.encoding == ConfigEncoding::Bytes && bytes.size() >= 4 &&
                           (bytes[1] == '\0' || bytes[0] == '\0') &&
                           (bytes[3] == '\0' || bytes[2] == '\0');
        Report(findings, Severity::Error, label, endLine,
               std::string("a NUL byte: Setup stops reading the file there and ignores the rest") +
                   (utf16 ? "; the file looks like UTF-16 without a byte-order mark: save it as "
                            "UTF-8"
                          : ""));
    } else if (file.nSize > kConfigReadLimit) {
        Report(findings, Severity::Error, label, endLine,
               "the file is " + std::to_string(file.nSize) +
                   " bytes: Setup reads only the first 8192 and ignores the rest from here");
    }
}

void FindLineLengthProblems(const DeliveryFile& file, const char* label,
                            std::vector<Finding>& findings) {
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        // The length is in bytes, not characters, and a line of exactly the limit passes.
        if (file.lines[i].nLength > kConfigLineLimit) {
            Report(findings, Severity::Warning, label, EditorLineOf(file, i),
                   ValueName(file, i) + " is " + std::to_string(file.lines[i].nLength) +
                       " bytes long: Setup cuts it to 1023");
        }
    }
}

void FindEncodingProblems(const DeliveryFile& file, const char* label,
                          std::vector<Finding>& findings) {
    const std::string_view text = ReadPart(file);
    switch (file.read.encoding) {
        case ConfigEncoding::Bytes:
            break;
        case ConfigEncoding::Utf8WithMark:
            Report(findings, Severity::Note, label, 1,
                   "a UTF-8 byte-order mark, as some editors write: Setup skips it");
            break;
        case ConfigEncoding::Utf16LittleEndian:
        case ConfigEncoding::Utf16BigEndian:
            // The label is wrapped in a string_view so that == compares its characters and not two
            // pointers.
            Report(findings, Severity::Note, label, 1,
                   std::string("UTF-16 (") +
                       (file.read.encoding == ConfigEncoding::Utf16BigEndian ? "big" : "little") +
                       "-endian) with a byte-order mark, as an editor's \"Unicode\" writes: "
                       "Setup reads the text it holds" +
                       (std::string_view(label) == "SETUP.INI"
                            ? " and compress --update-ini keeps it in UTF-16"
                            : "") +
                       ", but other tools may not read it; save it as UTF-8");
            break;
    }
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            // The line is cut out around the bad byte: in "ok\r\nb?d" with the bad byte at offset
            // 5, the last line end before it is at 3, so the line starts at 4. On a last line
            // without an end, find_first_of gives npos and substr stops at the end of the text.
            const std::size_t start = text.find_last_of("\r\n", i) + 1;  // npos + 1 is 0
            const std::string_view line = text.substr(start, text.find_first_of("\r\n", i) - start);
            constexpr std::size_t kShown = 60;
            // Cut while still raw bytes and converted afterwards, so the 60 is compared with the
            // line's length in bytes.
            const std::string shown =
                win::DisplayText(line.substr(0, kShown)) + (line.size() > kShown ? "..." : "");
            // Settings 0, 1 and 3 name folders, which are found by that text.
            const bool namesFolders = ValueKind(file) == "setting";
            Report(findings, Severity::Warning, label, EditorLine(text, i),
                   "bytes that are not UTF-8: Setup reads such a text as Windows-1252, so it "
                   "shows this line as '" +
                       shown + "'" + (namesFolders ? " and finds a folder of that name" : "") +
                       "; an editor may show it otherwise");
            // Stops at the first bad sequence: a file written throughout in another encoding gives
            // one warning, not one for each accented letter.
            return;
        }
        i += length;
    }
}

void ReportLfLineEndsOnly(const DeliveryFile& file, const char* label,
                          std::vector<Finding>& findings) {
    Report(findings, Severity::Error, label, 1,
           "the line ends are LF alone, without CR: Setup ends lines only at a CR, so it reads "
           "the whole file as one line (" +
               ValueName(file, 0) + " holds all of it, every other " + ValueKind(file) +
               " is missing); save it with CR LF line ends (in vim ':set ff=dos', or 'unix2dos " +
               std::filesystem::path(file.strHostPath).filename().string() + "')");
}

}  // namespace

// Needs an LF to be present, so a file of one line without any line end is not taken for one with
// LF line ends.
bool HasLfLineEndsOnly(const DeliveryFile& file) {
    const std::string_view text = ReadPart(file);
    return text.find('\n') != std::string_view::npos && text.find('\r') == std::string_view::npos;
}

void FindTextFormProblems(const DeliveryFile& file, const char* label,
                          std::vector<Finding>& findings) {
    FindReadLimitProblems(file, label, findings);
    // With LF alone the file is one long value, and the checks in the other branch would report
    // the same cause again as an overlong line or a stray LF.
    if (HasLfLineEndsOnly(file)) {
        ReportLfLineEndsOnly(file, label, findings);
    } else {
        FindLineLengthProblems(file, label, findings);
        FindLineEndProblems(file, label, findings);
    }
    // Runs in both cases, because the encoding does not depend on the line ends.
    FindEncodingProblems(file, label, findings);
}
