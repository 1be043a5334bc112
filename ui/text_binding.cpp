/*
 * Turns a dialog's table of bindings into visible texts. For each entry BoundText yields a string
 * or nothing, and ApplyTextBindings writes a string to the caption or to the control named by the
 * entry.
 */
#include "ui/text_binding.h"

#include <optional>

#include "core/config.h"
#include "core/state.h"

namespace {

// The text a binding shows; none when its line is missing from the file.
std::optional<std::string> BoundText(const TextBinding& binding,
                                     std::span<const std::string> arguments) {
    // Static, so that the reference bound to it below, when the index lies beyond the arguments,
    // needs no copy; with the default empty span every index ends here.
    static const std::string kEmpty;
    const std::string& argument =
        binding.nArgument < arguments.size() ? arguments[binding.nArgument] : kEmpty;
    if (binding.nLine == kEmptyText) {
        // An empty string clears the control, whereas nullopt leaves the template's text in place.
        return kEmpty;
    }
    if (binding.nLine == kArgumentText) {
        return argument;
    }
    const std::string* line = FindLine(g_texts, binding.nLine);
    if (line == nullptr) {
        return std::nullopt;
    }
    // Without an argument the line is shown as it stands and never goes through FormatLine.
    return binding.nArgument != kNoArgument ? FormatLine(*line, argument) : *line;
}

}  // namespace

win::BOOL ApplyTextBindings(win::CWnd& dialog, std::span<const TextBinding> bindings,
                            std::span<const std::string> arguments) {
    if (g_bConfigLoaded) {
        for (const TextBinding& binding : bindings) {
            const std::optional<std::string> text = BoundText(binding, arguments);
            if (!text) {
                continue;
            }
            if (binding.nControlId == kCaption) {
                dialog.SetWindowText(*text);
            } else {
                dialog.SetDlgItemText(binding.nControlId, *text);
            }
        }
    }
    dialog.CenterWindow(nullptr);
    // Returned by OnInitDialog, TRUE lets the system give the focus to the first control.
    return win::TRUE;
}
