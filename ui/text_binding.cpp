#include "ui/text_binding.h"

#include "core/config.h"
#include "core/state.h"

win::BOOL ApplyTextBindings(win::CWnd& dialog, std::initializer_list<TextBinding> bindings) {
    if (g_bConfigLoaded) {
        for (const TextBinding& binding : bindings) {
            static const std::string strEmpty;
            const std::string* line =
                binding.nLine == kEmptyText ? &strEmpty : FindLine(g_texts, binding.nLine);
            if (line == nullptr) {
                continue;
            }
            if (binding.nControlId == kCaption) {
                dialog.SetWindowText(*line);
            } else {
                dialog.SetDlgItemText(binding.nControlId, *line);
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
