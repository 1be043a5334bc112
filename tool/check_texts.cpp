/*
 * Judges the lines of SETUP.TXT by how the dialogs use them and adds what it finds to the caller's
 * list. CheckTexts looks for a shift first and stops there if it finds one; otherwise it checks
 * the number of lines, the "%s" of two format lines and, through CheckMnemonics, the buttons that
 * appear together. Which lines are buttons is taken from the dialogs' binding tables and
 * templates, so these checks follow the resources.
 */
#include "tool/check_texts.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "platform/kernel/codepage.h"
#include "res/dialog_texts.h"
#include "res/dialogs.h"
#include "tool/text_form.h"
#include "tool/text_shift.h"

namespace {

// The first control with the id decides; an id that the template lacks counts as no button.
bool IsButton(const win::DialogTemplate& dialog, int controlId) {
    for (const win::ControlTemplate& control : dialog.controls) {
        if (control.id == controlId) {
            return control.kind == win::ControlKind::Button ||
                   control.kind == win::ControlKind::DefaultButton;
        }
    }
    return false;
}

// A dialog's SETUP.TXT lines: its caption's, and those shown on its buttons, as the dialog's
// table of texts binds them to the controls of its template.
struct DialogButtons {
    // Stays kEmptyText when no binding gives the caption a line of the file.
    std::size_t nCaptionLine = kEmptyText;
    std::vector<std::size_t> lines;
};

std::vector<DialogButtons> ButtonsOfEachDialog() {
    std::vector<DialogButtons> all;
    for (const DialogTexts& texts : kDialogTexts) {
        const win::DialogTemplate* dialog = FindSetupDialogTemplate(texts.nTemplateId);
        DialogButtons buttons;
        for (const TextBinding& binding : texts.bindings) {
            // Bindings to lines outside the file's range have no text here to compare.
            if (binding.nLine >= kTextLineCount) {
                continue;
            }
            if (binding.nControlId == kCaption) {
                buttons.nCaptionLine = binding.nLine;
            } else if (dialog != nullptr && IsButton(*dialog, binding.nControlId)) {
                buttons.lines.push_back(binding.nLine);
            }
        }
        all.push_back(buttons);
    }
    return all;
}

// Compares each pair of buttons within a dialog. The same two lines may meet in several dialogs,
// so clashes are gathered by pair and give one finding that lists those dialogs.
void CheckMnemonics(const DeliveryFile& texts, std::vector<Finding>& findings) {
    // (first line, second line) -> the captions of the dialogs that show both
    std::map<std::pair<std::size_t, std::size_t>, std::string> clashes;
    for (const DialogButtons& dialog : ButtonsOfEachDialog()) {
        for (std::size_t a = 0; a < dialog.lines.size(); ++a) {
            for (std::size_t b = a + 1; b < dialog.lines.size(); ++b) {
                const std::size_t first = std::min(dialog.lines[a], dialog.lines[b]);
                const std::size_t second = std::max(dialog.lines[a], dialog.lines[b]);
                // A line past the end of the file has no text; CheckTexts has already reported the
                // short count.
                if (second >= texts.table.size()) {
                    continue;
                }
                const std::string mnemonic = Mnemonic(LineOr(texts.table, first));
                // Two buttons without a mnemonic do not clash.
                if (mnemonic.empty() || mnemonic != Mnemonic(LineOr(texts.table, second))) {
                    continue;
                }
                std::string& where = clashes[{first, second}];
                where += (where.empty() ? "" : ", ") + std::string("'") +
                         LineOr(texts.table, dialog.nCaptionLine) + "' (text " +
                         std::to_string(dialog.nCaptionLine) + ")";
            }
        }
    }
    for (const auto& [lines, where] : clashes) {
        findings.push_back({Severity::Error, "SETUP.TXT", EditorLineOf(texts, lines.second),
                            "texts " + std::to_string(lines.first) + " and " +
                                std::to_string(lines.second) +
                                " are buttons of the same dialog with the same mnemonic '" +
                                Mnemonic(LineOr(texts.table, lines.first)) + "', in " + where});
    }
}

}  // namespace

std::string Mnemonic(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        // Both characters of "&&" are passed over, so "Save && &Exit" gives E and not a second
        // ampersand. A single '&' at the very end has no character after it and gives nothing.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // The whole UTF-8 sequence is taken, so that a letter of several bytes is compared as one;
        // a length of 0 falls back to one byte. The upper case makes "&next" and "&Next" clash.
        const std::size_t length = Utf8SequenceLength(text, i + 1);
        return win::CharUpper(text.substr(i + 1, length == 0 ? 1 : length));
    }
    return {};
}

int CountArguments(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // Pairs are read from left to right and passed over whole: "%%s" is a percent sign and an
        // s and counts 0, while "%% %s %s" counts 2.
        if (text[i] == '%' && (text[i + 1] == '%' || text[i + 1] == 's')) {
            count += text[i + 1] == 's' ? 1 : 0;
            ++i;
        }
    }
    return count;
}

// The result is false for a shift alone. Other findings, errors included, still return true, and
// the caller may then go on to measure the texts.
bool CheckTexts(const DeliveryFile& texts, std::vector<Finding>& findings) {
    if (std::optional<Finding> shifted = FindShiftedTexts(texts)) {
        findings.push_back(std::move(*shifted));
        return false;
    }
    const auto report = [&](Severity severity, std::size_t index, std::string message) {
        findings.push_back({severity, "SETUP.TXT", EditorLineOf(texts, index), std::move(message)});
    };
    const std::size_t count = texts.table.size();
    if (count < kTextLineCount) {
        const std::string kept =
            count + 1 == kTextLineCount
                ? "text 26 keeps its dialog's placeholder or Setup's own English text"
                : "texts " + std::to_string(count) +
                      " to 26 keep the dialogs' placeholders or Setup's own English texts";
        // The finding points at the last line present. With 20 texts that is index 19, and texts
        // 20 to 26 are named as missing; with none it is index 0, because count - 1 would wrap
        // around.
        report(Severity::Error, count == 0 ? 0 : count - 1,
               "SETUP.TXT has " + std::to_string(count) + (count == 1 ? " text" : " texts") +
                   ", not 27: " + kept);
    }
    if (count > kTextLineCount) {
        report(Severity::Warning, kTextLineCount,
               "SETUP.TXT has " + std::to_string(count) +
                   " texts, not 27: Setup shows none after text 26, from this line on");
    }
    // A format line that is missing is covered by the count above and is not reported twice.
    for (std::size_t index : {std::size_t(18), std::size_t(20)}) {
        if (index >= count) {
            continue;
        }
        const int arguments = CountArguments(LineOr(texts.table, index));
        if (arguments != 1) {
            report(Severity::Error, index,
                   "text " + std::to_string(index) + " holds " + std::to_string(arguments) +
                       " '%s', not exactly one: " +
                       (arguments == 0 ? "the overwrite question never shows its value"
                                       : "only the first receives the value, the others show "
                                         "as '%s'"));
        }
    }
    CheckMnemonics(texts, findings);
    return true;
}
