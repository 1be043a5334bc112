#pragma once
// The dialogs' tables of texts live in res/ beside their templates, so that the publisher's tool
// reads them without the interface; this header gives the dialogs both the tables and the rule.
#include "res/dialog_texts.h"
#include "ui/text_binding.h"
