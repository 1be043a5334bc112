#pragma once
// How a dialog's control is bound to its text: a SETUP.TXT line, a line used as a format for one
// of the dialog's arguments, the argument itself, or the empty text. Plain data, so the dialogs,
// which apply a table to their window, and the publisher's tool read the same tables.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kCaption = 0;  // stands for the dialog's caption in a binding
// Stands for the empty text in place of a line (a label that the dialog clears).
inline constexpr std::size_t kEmptyText = static_cast<std::size_t>(-1);
// Stands for the binding's argument itself in place of a line (a text the dialog computes).
inline constexpr std::size_t kArgumentText = static_cast<std::size_t>(-2);
inline constexpr std::size_t kNoArgument = static_cast<std::size_t>(-1);

struct TextBinding {
    int nControlId;     // kCaption or a control id
    std::size_t nLine;  // SETUP.TXT line, kEmptyText or kArgumentText
    // An index into the arguments the dialog passes. With a line, the line is a format whose
    // "%s" receives the argument (FormatLine); with kArgumentText, the argument is the text.
    std::size_t nArgument = kNoArgument;
};

// A line used as a format with one string argument: "%s" receives the argument, "%%" gives one
// percent sign; everything else is shown as it stands. No text reaches printf.
std::string FormatLine(std::string_view format, std::string_view argument);
