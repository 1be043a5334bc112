#pragma once
// The one rule by which every dialog shows its SETUP.TXT lines: only when both configuration
// files were loaded are the caption and the controls set, in the order given; a line missing
// from the file keeps the template's text. Then the dialog is centred.
#include <span>
#include <string>

#include "core/text_binding.h"
#include "platform/gui/window.h"

// Sets the texts (when g_bConfigLoaded) and centres the window; returns TRUE.
win::BOOL ApplyTextBindings(win::CWnd& dialog, std::span<const TextBinding> bindings,
                            std::span<const std::string> arguments = {});
