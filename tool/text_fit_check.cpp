/*
 * Measures the publisher's texts in the dialogs that show them and reports those that are cut. For
 * each dialog, ShownIn works out what its controls display, and CheckTextFit has the layout
 * measured with those texts at each scale. Overflows are gathered by the line they come from, so a
 * text used in several dialogs gives one error that names them. CheckCaptions measures the title
 * bars apart and adds its warnings before those errors are written.
 */
#include "tool/text_fit_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "core/overwrite_texts.h"
#include "core/text_binding.h"
#include "platform/gui/text_fit.h"
#include "res/dialog_texts.h"
#include "res/dialogs.h"
#include "tool/text_form.h"

namespace {

// The scales a reader's screen may have; a text must fit at each.
constexpr double kScales[] = {1.0, 1.5, 2.0};

// Where a measured text comes from: a SETUP.TXT line, or a setting shown as a dialog's argument.
struct Source {
    // The key under which CheckTextFit gathers overflows. As false sorts before true, its errors
    // come out with the texts first, by line, and then the settings.
    bool bSetting;
    std::size_t nLine;
    bool operator<(const Source& other) const {
        return std::pair(bSetting, nLine) < std::pair(other.bSetting, other.nLine);
    }
};

struct Measured {
    std::string strText;
    Source source;
};

// The arguments a dialog passes, at their widest: the longest file name, the widest size and
// date, the default destination.
std::vector<std::string> ArgumentsOf(const DialogTexts& dialog, const TextFitInput& input) {
    // Starts as nArguments empty strings, which is what a dialog other than the two below keeps.
    std::vector<std::string> arguments(dialog.nArguments);
    if (dialog.nTemplateId == IDD_OVERWRITE) {
        arguments = WidestOverwriteArguments(input.strLongestFileName);
    } else if (dialog.nTemplateId == IDD_DESTINATION && !arguments.empty()) {
        arguments[0] = LineOr(input.settings->table, 1);
    }
    return arguments;
}

// What each control of a dialog shows of the publisher's files, by control id.
std::map<int, Measured> ShownIn(const DialogTexts& dialog, const TextFitInput& input) {
    const std::vector<std::string> arguments = ArgumentsOf(dialog, input);
    std::map<int, Measured> shown;
    for (const TextBinding& binding : dialog.bindings) {
        // A binding whose nArgument lies outside the vector takes no argument, and its line is
        // then measured as it stands.
        const bool argument = binding.nArgument < arguments.size();
        if (binding.nControlId == kCaption) {
            continue;
        }
        // A line the publisher's file lacks leaves its control out of the map. CheckTextFit then
        // measures the template's own text there and reports nothing for it.
        if (binding.nLine < kTextLineCount && binding.nLine < input.texts->table.size()) {
            const std::string line = LineOr(input.texts->table, binding.nLine);
            shown[binding.nControlId] = {
                argument ? FormatLine(line, arguments[binding.nArgument]) : line,
                {false, binding.nLine}};
        } else if (binding.nLine == kArgumentText && dialog.nTemplateId == IDD_DESTINATION &&
                   argument) {
            shown[binding.nControlId] = {arguments[binding.nArgument], {true, 1}};
        }
    }
    return shown;
}

// Counts decoded sequences, not bytes: an "a" followed by a two-byte letter counts 2. A byte that
// does not decode counts as one character, which also keeps the loop moving.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = Utf8SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return count;
}

// A long text's beginning, cut where a character ends.
std::string Shortened(const std::string& text) {
    // A limit in bytes that the last character may pass: after 59 ASCII bytes a two-byte letter is
    // still taken whole, and the cut falls at 61.
    constexpr std::size_t kShown = 60;
    std::size_t end = 0;
    while (end < text.size() && end < kShown) {
        const std::size_t length = Utf8SequenceLength(text, end);
        end += length == 0 ? 1 : length;
    }
    return end < text.size() ? text.substr(0, end) + "..." : text;
}

// What is known of one source's overflow. The scale and the measurements belong to the first
// dialog where it was met; later dialogs add only their captions.
struct Cut {
    double scale;
    win::TextOverflow overflow;
    std::string strDialogs;  // the captions of the dialogs where it is cut
};

// Where and by how much: the scale, width or height, and what to cut from the text's end.
std::string Explained(const Cut& cut) {
    const win::TextOverflow& o = cut.overflow;
    // Adding 0.5 makes the conversion to int round to the nearest percent, where it would
    // otherwise drop the fraction; 1.5 gives 150%.
    const std::string scale = std::to_string(int(cut.scale * 100 + 0.5)) + "%";
    const std::size_t characters = o.nCharactersToCut;
    // For example, 220 pixels needed where 200 are available gives "cut 20 pixels of width".
    return (cut.scale > 1.0 ? "on a screen scaled to " : "at ") + scale + ": it is " +
           std::to_string(o.nNeeded) + " pixels " + (o.bHeight ? "high" : "wide") +
           " where the control has " + std::to_string(o.nAvailable) + "; cut " +
           std::to_string(o.nNeeded - o.nAvailable) + " pixels of " +
           (o.bHeight ? "height" : "width") + ", about " + std::to_string(characters) +
           (characters == 1 ? " character" : " characters") + " ('" + Shortened(o.strText) + "')";
}

// A caption longer than its dialog's title bar shows is cut by the window manager, which
// draws it; so it is a warning, measured as title bars mostly draw it.
void CheckCaptions(const TextFitInput& input, std::vector<Finding>& findings) {
    // Keyed by text line and not by dialog, so a caption that several dialogs share is reported
    // once.
    std::map<std::size_t, bool> reported;
    for (const DialogTexts& dialog : kDialogTexts) {
        const win::DialogTemplate* layout = FindSetupDialogTemplate(dialog.nTemplateId);
        for (const TextBinding& binding : dialog.bindings) {
            if (layout == nullptr || binding.nControlId != kCaption ||
                binding.nLine >= input.texts->table.size() || reported[binding.nLine]) {
                continue;
            }
            const std::string caption = LineOr(input.texts->table, binding.nLine);
            const std::optional<win::TextOverflow> o =
                win::FindCaptionOverflow(*layout, caption, 1.0);
            if (!o) {
                continue;
            }
            // Set only after an overflow, so a caption that fits one dialog is still measured in
            // the next one that uses it.
            reported[binding.nLine] = true;
            // The length to keep is this count less the characters to cut, so 40 with 12 to cut
            // advises 28. The min keeps the unsigned subtraction from wrapping below zero.
            const std::size_t length = CharacterCount(caption);
            findings.push_back(
                {Severity::Warning, "SETUP.TXT", EditorLineOf(*input.texts, binding.nLine),
                 "text " + std::to_string(binding.nLine) + ", a caption, is " +
                     std::to_string(o->nNeeded) +
                     " pixels wide where the title bar of its dialog "
                     "(template " +
                     std::to_string(dialog.nTemplateId) + ") shows about " +
                     std::to_string(o->nAvailable) +
                     " beside the window manager's buttons: the window manager cuts it; keep it "
                     "to about " +
                     std::to_string(length - std::min(length, o->nCharactersToCut)) + " of its " +
                     std::to_string(length) + " characters ('" + Shortened(caption) + "')"});
        }
    }
}

}  // namespace

// Both files of the input must be set, although they default to null: they are dereferenced
// without a test.
void CheckTextFit(const TextFitInput& input, std::vector<Finding>& findings) {
    std::map<Source, Cut> cuts;
    for (const DialogTexts& dialog : kDialogTexts) {
        const win::DialogTemplate* layout = FindSetupDialogTemplate(dialog.nTemplateId);
        if (layout == nullptr) {
            continue;
        }
        const std::map<int, Measured> shown = ShownIn(dialog, input);
        // Gives the layout the publisher's text for a control where there is one and the
        // template's own text elsewhere, so that each dialog is measured as a whole.
        const auto textOf = [&](int control, const std::string& templateText) {
            const auto it = shown.find(control);
            return it != shown.end() ? it->second.strText : templateText;
        };
        std::map<int, bool> reported;  // one finding a control, at its smallest scale
        // kScales must stay in ascending order: the first overflow of a control is the one kept,
        // so a text already cut at 100% is not reported again at 150%.
        for (const double scale : kScales) {
            for (const win::TextOverflow& o : win::FindTextOverflows(*layout, textOf, scale)) {
                const auto it = shown.find(o.nControlId);
                // An overflow of the template's own text is passed over, as no line of the
                // publisher's files could be named for it.
                if (it == shown.end() || reported[o.nControlId]) {
                    continue;
                }
                reported[o.nControlId] = true;
                // Stands in for the caption when the dialog has no caption binding or the
                // publisher's file has no such line.
                std::string caption =
                    "the dialog of template " + std::to_string(dialog.nTemplateId);
                for (const TextBinding& binding : dialog.bindings) {
                    if (binding.nControlId == kCaption &&
                        binding.nLine < input.texts->table.size()) {
                        caption = "'" + LineOr(input.texts->table, binding.nLine) + "'";
                    }
                }
                // try_emplace leaves an existing entry as it is, so a source met before keeps its
                // first measurements and only gains this dialog's caption.
                auto [cut, added] = cuts.try_emplace(it->second.source, Cut{scale, o, caption});
                if (!added) {
                    cut->second.strDialogs += ", " + caption;
                }
            }
        }
    }
    CheckCaptions(input, findings);
    for (const auto& [source, cut] : cuts) {
        const DeliveryFile& file = source.bSetting ? *input.settings : *input.texts;
        const std::string what = source.bSetting ? "setting " + std::to_string(source.nLine)
                                                 : "text " + std::to_string(source.nLine);
        findings.push_back(
            {Severity::Error, source.bSetting ? "SETUP.INI" : "SETUP.TXT",
             EditorLineOf(file, source.nLine),
             what + " does not fit its control in " + cut.strDialogs + " " + Explained(cut)});
    }
}
