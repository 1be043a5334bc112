/*
 * Builds the text in a single pass over the format, so a percent sign inside the argument is never
 * read as a placeholder.
 */
#include "core/text_binding.h"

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
            // Only the first "%s" is replaced: "%s-%s" with "a" gives "a-%s".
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
