// Every dialog's table of texts held against its template and the SETUP.TXT catalogue: the
// lines exist (0 to 26), each lands on a control of that dialog, the two format lines and only
// they take an argument, and every line meant for a dialog is shown by one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/config.h"
#include "res/dialog_texts.h"
#include "res/dialogs.h"
#include "res/setup_resources.h"

namespace {

constexpr std::size_t kLastLine = kTextLineCount - 1;

bool IsLine(std::size_t nLine) {
    return nLine != kEmptyText && nLine != kArgumentText;
}

TEST(DialogTexts, EveryShownTemplateHasATable) {
    std::set<win::UINT> tables;
    for (const DialogTexts& texts : kDialogTexts) {
        EXPECT_TRUE(tables.insert(texts.nTemplateId).second) << texts.nTemplateId;
    }
    std::set<win::UINT> shown;
    for (const auto& dialog : SetupResources().dialogs) {
        if (dialog.id != IDD_FOLDER_PICKER) {  // the picker's child template is never shown
            shown.insert(dialog.id);
        }
    }
    EXPECT_EQ(tables, shown);
}

TEST(DialogTexts, EveryBoundLineIsInTheCatalogue) {
    for (const DialogTexts& texts : kDialogTexts) {
        for (const TextBinding& binding : texts.bindings) {
            EXPECT_TRUE(!IsLine(binding.nLine) || binding.nLine <= kLastLine)
                << "dialog " << texts.nTemplateId << " line " << binding.nLine;
        }
    }
}

// The caption once and each control at most once; every label and button but Change (the
// catalogue has no line for it) is set.
TEST(DialogTexts, EachTextLandsOnAControlOfItsDialog) {
    for (const DialogTexts& texts : kDialogTexts) {
        SCOPED_TRACE("dialog " + std::to_string(texts.nTemplateId));
        const win::DialogTemplate* dialog = FindSetupDialogTemplate(texts.nTemplateId);
        ASSERT_NE(dialog, nullptr);
        std::set<int> bound;
        for (const TextBinding& binding : texts.bindings) {
            EXPECT_TRUE(bound.insert(binding.nControlId).second) << binding.nControlId;
        }
        EXPECT_EQ(bound.count(kCaption), 1u);
        std::set<int> controls = {kCaption};
        for (const auto& control : dialog->controls) {
            const bool text = control.kind == win::ControlKind::Label ||
                              control.kind == win::ControlKind::Button ||
                              control.kind == win::ControlKind::DefaultButton;
            if (text && control.id != IDC_DESTINATION_CHANGE) {
                controls.insert(control.id);
            }
        }
        EXPECT_EQ(bound, controls);
    }
}

// Lines 18 and 20 are formats and receive their argument; no other line is formatted, and a
// computed text names an argument that its dialog passes. Every argument is shown.
TEST(DialogTexts, OnlyTheFormatLinesTakeAnArgument) {
    for (const DialogTexts& texts : kDialogTexts) {
        SCOPED_TRACE("dialog " + std::to_string(texts.nTemplateId));
        std::set<std::size_t> used;
        for (const TextBinding& binding : texts.bindings) {
            const bool format = binding.nLine == 18 || binding.nLine == 20;
            const bool wantsArgument = format || binding.nLine == kArgumentText;
            EXPECT_EQ(binding.nArgument != kNoArgument, wantsArgument) << "line " << binding.nLine;
            if (binding.nArgument != kNoArgument) {
                EXPECT_LT(binding.nArgument, texts.nArguments);
                used.insert(binding.nArgument);
            }
        }
        EXPECT_EQ(used.size(), texts.nArguments);
    }
}

// Every line but those shown elsewhere (2 the backdrop's title, 15 and 16 the free-space
// message, 23 the picker's title, 26 the failed-expansion message) and line 3, never shown.
TEST(DialogTexts, EveryDialogLineIsShown) {
    std::set<std::size_t> shown;
    for (const DialogTexts& texts : kDialogTexts) {
        for (const TextBinding& binding : texts.bindings) {
            if (IsLine(binding.nLine)) {
                shown.insert(binding.nLine);
            }
        }
    }
    std::set<std::size_t> expected;
    for (std::size_t line = 0; line <= kLastLine; ++line) {
        if (std::set<std::size_t>{2, 3, 15, 16, 23, 26}.count(line) == 0) {
            expected.insert(line);
        }
    }
    EXPECT_EQ(shown, expected);
}

}  // namespace
