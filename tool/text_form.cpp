#include "tool/text_form.h"

#include <filesystem>
#include <string>

#include "core/config.h"
#include "platform/kernel/unicode.h"

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    // The platform's own strict decoder, so that "UTF-8" means here what it means to Setup.
    std::size_t end = pos;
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

int EditorLineOf(const DeliveryFile& file, std::size_t index) {
    return index < file.lines.size() ? EditorLine(file.strBytes, file.lines[index].nOffset) : 0;
}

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

// The lines Setup reads: up to the first NUL, within the read limit.
std::string_view ReadPart(std::string_view text) {
    text = text.substr(0, kConfigReadLimit);
    return text.substr(0, text.find('\0'));
}

void FindLineEndProblems(const DeliveryFile& file, const char* label,
                         std::vector<Finding>& findings) {
    const std::string_view text = ReadPart(file.strBytes);
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const ConfigLineSpan& span = file.lines[i];
        const std::string_view line = text.substr(span.nOffset, span.nLength);
        if (const std::size_t lf = line.find('\n'); lf != std::string_view::npos) {
            Report(findings, Severity::Error, label, EditorLine(text, span.nOffset + lf),
                   "a line end of LF alone: Setup ends lines only at a CR, so it reads " +
                       ValueName(file, i) + " as one line with what follows (save with CR LF)");
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') {
            Report(findings, Severity::Warning, label, EditorLine(text, i),
                   "a CR without LF: Setup ends a line there, where many editors show none");
            break;
        }
    }
    if (!text.empty() && text[0] == '\r') {
        Report(findings, Severity::Warning, label, 1,
               "the file begins with a line end: Setup reads an empty " + ValueName(file, 0) +
                   " and every other " + ValueKind(file) + " moves down by one");
    }
}

void FindReadLimitProblems(const DeliveryFile& file, const char* label,
                           std::vector<Finding>& findings) {
    const std::string_view bytes = file.strBytes;
    const std::size_t nul = bytes.substr(0, kConfigReadLimit).find('\0');
    if (nul != std::string_view::npos) {
        Report(findings, Severity::Error, label, EditorLine(bytes, nul),
               "a NUL byte: Setup stops reading the file there and ignores the rest");
    } else if (bytes.size() > kConfigReadLimit) {
        Report(findings, Severity::Error, label, EditorLine(bytes, kConfigReadLimit),
               "the file is " + std::to_string(bytes.size()) +
                   " bytes: Setup reads only the first 8192 and ignores the rest from here");
    }
}

void FindLineLengthProblems(const DeliveryFile& file, const char* label,
                            std::vector<Finding>& findings) {
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (file.lines[i].nLength > kConfigLineLimit) {
            Report(findings, Severity::Warning, label, EditorLineOf(file, i),
                   ValueName(file, i) + " is " + std::to_string(file.lines[i].nLength) +
                       " bytes long: Setup cuts it to 1023");
        }
    }
}

void FindEncodingProblems(const DeliveryFile& file, const char* label,
                          std::vector<Finding>& findings) {
    const std::string_view text = ReadPart(file.strBytes);
    if (text.starts_with("\xEF\xBB\xBF")) {
        Report(
            findings, Severity::Warning, label, 1,
            "a byte-order mark: Setup keeps it as the first characters of " + ValueName(file, 0));
    }
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            Report(findings, Severity::Warning, label, EditorLine(text, i),
                   "bytes that are not UTF-8: Setup shows such a text as Windows-1252, which "
                   "may differ from what an editor shows");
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

bool HasLfLineEndsOnly(const DeliveryFile& file) {
    const std::string_view text = ReadPart(file.strBytes);
    return text.find('\n') != std::string_view::npos && text.find('\r') == std::string_view::npos;
}

void FindTextFormProblems(const DeliveryFile& file, const char* label,
                          std::vector<Finding>& findings) {
    FindReadLimitProblems(file, label, findings);
    if (HasLfLineEndsOnly(file)) {
        ReportLfLineEndsOnly(file, label, findings);
    } else {
        FindLineLengthProblems(file, label, findings);
        FindLineEndProblems(file, label, findings);
    }
    FindEncodingProblems(file, label, findings);
}
