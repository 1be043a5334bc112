#pragma once
// The one rule by which every dialog shows its SETUP.TXT lines: only when both configuration
// files were loaded are the caption and the controls set, in the order given; a line missing
// from the file keeps the template's text. Then the dialog is centred.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/gui/window.h"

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

// Sets the texts (when g_bConfigLoaded) and centres the window; returns TRUE.
win::BOOL ApplyTextBindings(win::CWnd& dialog, std::span<const TextBinding> bindings,
                            std::span<const std::string> arguments = {});

// A line used as a format with one string argument: "%s" receives the argument, "%%" gives one
// percent sign; everything else is shown as it stands. No text reaches printf.
std::string FormatLine(std::string_view format, std::string_view argument);
