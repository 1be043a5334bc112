#pragma once
// The dialog templates, in dialog units of the dialog font.
#include <span>

#include "platform/gui/resources.h"

std::span<const win::DialogTemplate> SetupDialogTemplates();
// The template of that id, or nullptr.
const win::DialogTemplate* FindSetupDialogTemplate(win::UINT id);
