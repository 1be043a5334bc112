#include "ui/text_binding.h"

#include <optional>

#include "core/config.h"
#include "core/state.h"

namespace {

// The text a binding shows; none when its line is missing from the file.
std::optional<std::string> BoundText(const TextBinding& binding) {
    if (binding.nLine == kEmptyText) {
        return std::string();
    }
    if (binding.nLine == kArgumentText) {
        return binding.pArgument != nullptr ? *binding.pArgument : std::string();
    }
    const std::string* line = FindLine(g_texts, binding.nLine);
    if (line == nullptr) {
        return std::nullopt;
    }
    return binding.pArgument != nullptr ? FormatLine(*line, *binding.pArgument) : *line;
}

}  // namespace

win::BOOL ApplyTextBindings(win::CWnd& dialog, std::initializer_list<TextBinding> bindings) {
    if (g_bConfigLoaded) {
        for (const TextBinding& binding : bindings) {
            const std::optional<std::string> text = BoundText(binding);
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
    return win::TRUE;
}

std::string FormatLine(std::string_view format, std::string_view argument) {
    std::string result;
    result.reserve(format.size() + argument.size());
    bool argumentUsed = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                result += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !argumentUsed) {
                result += argument;
                argumentUsed = true;
                ++i;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}
