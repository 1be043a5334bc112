#include "tool/check_texts.h"

#include <utility>

#include "platform/kernel/codepage.h"
#include "tool/text_form.h"

namespace {

constexpr std::size_t kTextLines = 27;

struct ButtonPair {
    std::size_t nFirst;
    std::size_t nSecond;
    const char* dialogs;
};

// The buttons whose texts come from SETUP.TXT, pair by pair, and the dialogs that show both.
constexpr ButtonPair kButtonPairs[] = {
    {0, 1, "the destination dialog, the cancel question and the overwrite question"},
    {0, 22, "the overwrite question"},
    {1, 22, "the overwrite question"},
};

}  // namespace

std::string Mnemonic(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, i + 1);
        return win::CharUpper(text.substr(i + 1, length == 0 ? 1 : length));
    }
    return {};
}

int CountArguments(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%' && (text[i + 1] == '%' || text[i + 1] == 's')) {
            count += text[i + 1] == 's' ? 1 : 0;
            ++i;
        }
    }
    return count;
}

void CheckTexts(const DeliveryFile& texts, std::vector<Finding>& findings) {
    const auto report = [&](Severity severity, std::size_t index, std::string message) {
        findings.push_back({severity, "SETUP.TXT", EditorLineOf(texts, index), std::move(message)});
    };
    const std::size_t count = texts.table.size();
    if (count < kTextLines) {
        report(Severity::Error, count == 0 ? 0 : count - 1,
               "SETUP.TXT has " + std::to_string(count) + " lines, not 27: lines " +
                   std::to_string(count) +
                   " to 26 keep the dialogs' placeholders or Setup's own English texts");
    }
    for (std::size_t index : {std::size_t(18), std::size_t(20)}) {
        if (index >= count) {
            continue;
        }
        const int arguments = CountArguments(LineOrEmpty(texts.table, index));
        if (arguments != 1) {
            report(Severity::Error, index,
                   "line " + std::to_string(index) + " holds " + std::to_string(arguments) +
                       " '%s', not exactly one: " +
                       (arguments == 0 ? "the overwrite question never shows its value"
                                       : "only the first receives the value, the others show "
                                         "as '%s'"));
        }
    }
    for (const ButtonPair& pair : kButtonPairs) {
        if (pair.nSecond >= count) {
            continue;
        }
        const std::string first = Mnemonic(LineOrEmpty(texts.table, pair.nFirst));
        if (!first.empty() && first == Mnemonic(LineOrEmpty(texts.table, pair.nSecond))) {
            report(Severity::Error, pair.nSecond,
                   "lines " + std::to_string(pair.nFirst) + " and " + std::to_string(pair.nSecond) +
                       " are buttons of " + pair.dialogs + " with the same mnemonic '" + first +
                       "'");
        }
    }
}
