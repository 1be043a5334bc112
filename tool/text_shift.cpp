#include "tool/text_shift.h"

#include <array>
#include <string>

#include "res/dialog_texts.h"
#include "res/dialogs.h"
#include "tool/check_texts.h"
#include "tool/text_form.h"

namespace {

// What a place of SETUP.TXT shows, and what a line of it looks like. Places that no dialog
// shows (the backdrop's title, message boxes, the folder picker) are Unknown and fit anything.
enum class Kind { Unknown, Button, Format, Message, Short };

// Longer than any caption or short label of the dialogs: a message of sentences.
constexpr std::size_t kMessageLength = 50;

const win::ControlTemplate* ControlOf(const win::DialogTemplate* dialog, int controlId) {
    if (dialog == nullptr) {
        return nullptr;
    }
    for (const win::ControlTemplate& control : dialog->controls) {
        if (control.id == controlId) {
            return &control;
        }
    }
    return nullptr;
}

// Each place by the control its dialog's table binds it to: a button, a label that takes an
// argument, a label of several lines in its template, or a caption or one-line label.
std::array<Kind, kTextLineCount> KindOfEachPlace() {
    std::array<Kind, kTextLineCount> kinds{};
    for (const DialogTexts& texts : kDialogTexts) {
        const win::DialogTemplate* dialog = FindSetupDialogTemplate(texts.nTemplateId);
        for (const TextBinding& binding : texts.bindings) {
            if (binding.nLine >= kTextLineCount) {
                continue;
            }
            const win::ControlTemplate* control = ControlOf(dialog, binding.nControlId);
            Kind kind = Kind::Short;
            if (binding.nArgument != kNoArgument) {
                kind = Kind::Format;
            } else if (control != nullptr && (control->kind == win::ControlKind::Button ||
                                              control->kind == win::ControlKind::DefaultButton)) {
                kind = Kind::Button;
            } else if (control != nullptr && control->cy >= 16) {
                kind = Kind::Message;
            }
            kinds[binding.nLine] = kind;
        }
    }
    return kinds;
}

const char* Describe(Kind kind) {
    switch (kind) {
        case Kind::Button:
            return "a button";
        case Kind::Format:
            return "a line with '%s'";
        case Kind::Message:
            return "a message";
        case Kind::Short:
            return "a caption or short label";
        case Kind::Unknown:
            break;
    }
    return "a text";
}

Kind KindOfText(const std::string& text) {
    if (CountArguments(text) > 0) {
        return Kind::Format;
    }
    if (!Mnemonic(text).empty()) {
        return Kind::Button;
    }
    return text.size() > kMessageLength ? Kind::Message : Kind::Short;
}

struct Placing {
    const std::array<Kind, kTextLineCount>& places;
    std::vector<Kind> lines;

    // The line's text does not look like what the place shows.
    int Misfit(std::size_t line, std::size_t place) const {
        if (place >= kTextLineCount || places[place] == Kind::Unknown) {
            return 0;
        }
        return lines[line] == places[place] ? 0 : 1;
    }
    // With the gap at line gap: lines before it in their own places, the ones after it one
    // place on (a line missing) or one place back (a line too many, the one at gap itself).
    int Misfits(std::size_t gap, int shift) const {
        int misfits = 0;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (line < gap) {
                misfits += Misfit(line, line);
            } else if (shift > 0) {
                misfits += Misfit(line, line + 1);
            } else if (line > gap) {
                misfits += Misfit(line, line - 1);
            }
        }
        return misfits;
    }
};

}  // namespace

std::optional<Finding> FindShiftedTexts(const DeliveryFile& texts) {
    const std::size_t count = texts.table.size();
    if (count + 1 != kTextLineCount && count != kTextLineCount + 1) {
        return std::nullopt;
    }
    static const std::array<Kind, kTextLineCount> places = KindOfEachPlace();
    Placing placing{places, {}};
    for (std::size_t line = 0; line < count; ++line) {
        placing.lines.push_back(KindOfText(LineOr(texts.table, line)));
    }
    const int shift = count < kTextLineCount ? 1 : -1;
    // The gap at the end (the last text missing, or one left over) shifts nothing.
    const std::size_t end = shift > 0 ? count : count - 1;
    const int atEnd = placing.Misfits(end, shift);
    int best = atEnd;
    std::size_t firstBest = end;
    for (std::size_t gap = 0; gap < end; ++gap) {
        if (const int misfits = placing.Misfits(gap, shift); misfits < best) {
            best = misfits;
            firstBest = gap;
        }
    }
    if (best == atEnd) {
        return std::nullopt;
    }
    // The first line from the earliest best gap on that misfits its own place: the gap lies
    // above it, or, for a line too many, it may be that line itself.
    for (std::size_t line = firstBest; line < count; ++line) {
        if (placing.Misfit(line, line) == 0) {
            continue;
        }
        return Finding{Severity::Error, "SETUP.TXT", EditorLineOf(texts, line),
                       "from this line on the texts look shifted by one: " +
                           std::string(shift > 0 ? "a line is missing above it"
                                                 : "an extra line above it, or this one") +
                           " (Setup shows it as text " + std::to_string(line) + ", the place of " +
                           Describe(places[line]) + ", but it reads like " +
                           Describe(placing.lines[line]) +
                           "), and every text after the gap shows in the place of its neighbour"};
    }
    return std::nullopt;
}
