// The templates as the dialogs must be built from them: the styles of each kind of window, the
// placeholder texts that show when the configuration is missing, the buttons by their ids, the
// first tab stop, the icons, and controls that lie apart inside their dialog.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/resource_ids.h"
#include "platform/gui/dialog.h"
#include "res/dialogs.h"
#include "res/setup_resources.h"

namespace {

using win::ControlKind;
using win::DWORD;

// The kinds whose text the placeholder test counts. Icons and progress bars are left out, so they
// need no row in its table.
bool HasText(ControlKind kind) {
    return kind == ControlKind::DefaultButton || kind == ControlKind::Button ||
           kind == ControlKind::Label || kind == ControlKind::GroupBox;
}

// Returns the first control with this id, or nullptr when there is none. The pointer leads into
// the dialog's own list, so it must not outlive the template. Icons share the id -1, so this
// cannot tell one icon from another.
const win::ControlTemplate* FindControl(const win::DialogTemplate& dialog, int id) {
    for (const auto& control : dialog.controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

TEST(DialogTemplates, HoldExactlyTheEightTemplates) {
    // A multiset keeps duplicates, so a template listed twice under one id fails, where a plain
    // set would hide it.
    std::multiset<win::UINT> ids;
    for (const auto& dialog : SetupResources().dialogs) {
        ids.insert(dialog.id);
    }
    EXPECT_EQ(ids, (std::multiset<win::UINT>{101, 102, 103, 104, 105, 107, 108, 111}));
}

// Top-level dialogs, the two pop-ups, and the picker's child template; every control's style
// follows its kind.
TEST(DialogTemplates, StylesFollowTheKindOfWindow) {
    // Read with at(), which throws for an id that is not listed: a new template fails this test
    // until its style is entered here.
    const std::map<win::UINT, DWORD> kDialogStyles = {
        {101, 0x10C008C4}, {102, 0x10C008C4}, {103, 0x10C008C4}, {104, 0x10C008C4},
        {105, 0x10C008C4}, {107, 0x56000040}, {108, 0x90C008C4}, {111, 0x90C008C4}};
    // One style for each kind, whatever the dialog. A control that needs a style of its own would
    // break this rule, and a new kind needs an entry here.
    const std::map<ControlKind, DWORD> kControlStyles = {
        {ControlKind::DefaultButton, 0x50010001}, {ControlKind::Button, 0x50010000},
        {ControlKind::Label, 0x50020000},         {ControlKind::Icon, 0x50000003},
        {ControlKind::GroupBox, 0x50000007},      {ControlKind::ProgressBar, 0x50000000}};
    for (const auto& dialog : SetupResources().dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(dialog.id));
        EXPECT_EQ(dialog.style, kDialogStyles.at(dialog.id));
        for (const auto& control : dialog.controls) {
            EXPECT_EQ(control.style, kControlStyles.at(control.kind)) << "control " << control.id;
        }
    }
}

// What every dialog shows while no configuration is loaded: each caption, label and button
// text, placeholders included ('%s' and "modified on %s" stay visible unformatted).
TEST(DialogTemplates, ShowTheirPlaceholdersWithoutConfiguration) {
    const std::string kTitle = "This is the default title";
    // One row for each control that HasText accepts, even where the text is empty, as for the
    // picker's 1119. The rows are also counted, so a new label or button needs a row here.
    const struct {
        win::UINT dialog;
        int id;
        const char* text;
    } kTexts[] = {
        {IDD_WELCOME, win::IDOK, "OK"},
        {IDD_WELCOME, IDC_TEXT, "This is the default welcome text."},
        {IDD_CANCEL_CONFIRM, win::IDOK, "OK"},
        {IDD_CANCEL_CONFIRM, win::IDCANCEL, "Cancel"},
        {IDD_CANCEL_CONFIRM, IDC_TEXT, "This is the default \"Cancel\" text"},
        {IDD_OVERWRITE, win::IDOK, "OK"},
        {IDD_OVERWRITE, win::IDCANCEL, "Cancel"},
        {IDD_OVERWRITE, IDC_OVERWRITE_YES_TO_ALL, "Yes To All"},
        {IDD_OVERWRITE, IDC_TEXT, "This folder already contains a file called '%s'."},
        {IDD_OVERWRITE, IDC_OVERWRITE_EXISTING, "Would you like to replace the existing file"},
        {IDD_OVERWRITE, IDC_OVERWRITE_EXISTING_SIZE, "975 KB"},
        {IDD_OVERWRITE, IDC_OVERWRITE_EXISTING_DATE, "modified on %s"},
        {IDD_OVERWRITE, IDC_OVERWRITE_WITH, "with this one?"},
        {IDD_OVERWRITE, IDC_OVERWRITE_NEW_SIZE, "975 KB"},
        {IDD_OVERWRITE, IDC_OVERWRITE_NEW_DATE, "modified on %s"},
        {IDD_FINISHED, win::IDOK, "OK"},
        {IDD_FINISHED, IDC_TEXT, "This is the default text"},
        {IDD_DESTINATION, win::IDOK, "OK"},
        {IDD_DESTINATION, win::IDCANCEL, "Cancel"},
        {IDD_DESTINATION, IDC_TEXT, "This is the default text"},
        {IDD_DESTINATION, IDC_DESTINATION_FOLDER, "This is the default location"},
        {IDD_DESTINATION, IDC_DESTINATION_CHANGE, "Change"},
        {IDD_FOLDER_PICKER, 1119, ""},
        {IDD_PROGRESS, win::IDCANCEL, "Cancel"},
        {IDD_PROGRESS, IDC_TEXT, "Setup is installing"},
        {IDD_PROGRESS, IDC_PROGRESS_FILE_NAME, "filename1"},
        {IDD_PROGRESS, IDC_PROGRESS_TO, "to"},
        {IDD_PROGRESS, IDC_PROGRESS_TARGET_PATH, "filename2"},
        {IDD_CANCELLED, win::IDOK, "OK"},
        {IDD_CANCELLED, IDC_TEXT, "This is the default"},
    };
    // Rows of the table for each dialog, compared below with the number of text controls in its
    // template. The progress dialog has five rows and six controls, the sixth being the bar, which
    // has no text.
    std::map<win::UINT, std::size_t> textsPerDialog;
    for (const auto& want : kTexts) {
        SCOPED_TRACE("dialog " + std::to_string(want.dialog) + " control " +
                     std::to_string(want.id));
        // Counted before the fatal checks, one for each row reached.
        ++textsPerDialog[want.dialog];
        const win::DialogTemplate* dialog = FindSetupDialogTemplate(want.dialog);
        ASSERT_NE(dialog, nullptr);
        // The picker's child template must have an empty caption; the others share the default
        // title.
        EXPECT_EQ(std::string(dialog->caption), want.dialog == IDD_FOLDER_PICKER ? "" : kTitle);
        const win::ControlTemplate* control = FindControl(*dialog, want.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(std::string(control->text), want.text);
    }
    // No text beyond these.
    for (const auto& dialog : SetupResources().dialogs) {
        std::size_t texts = 0;
        for (const auto& control : dialog.controls) {
            texts += HasText(control.kind) ? 1 : 0;
        }
        // A dialog without rows reads as 0 here, so a single text control in it fails. Together
        // with the lookups above, this catches both a missing text and an extra one.
        EXPECT_EQ(texts, textsPerDialog[dialog.id]) << "dialog " << dialog.id;
    }
}

// OK is the default button and Cancel a plain one wherever they are; the progress dialog has no
// OK, and the welcome and the two final dialogs have no Cancel.
TEST(DialogTemplates, OkIsTheDefaultButtonAndCancelAPlainOne) {
    const std::set<win::UINT> kWithOk = {101, 102, 103, 104, 105, 111};
    const std::set<win::UINT> kWithCancel = {102, 103, 105, 108};
    // The picker's template, 107, is left out: it is neither expected to have these buttons nor
    // checked for them here.
    for (win::UINT id : {101u, 102u, 103u, 104u, 105u, 108u, 111u}) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const win::DialogTemplate* dialog = FindSetupDialogTemplate(id);
        ASSERT_NE(dialog, nullptr);
        const win::ControlTemplate* ok = FindControl(*dialog, win::IDOK);
        const win::ControlTemplate* cancel = FindControl(*dialog, win::IDCANCEL);
        // Both directions are checked: an OK that is missing where listed fails, and so does one
        // that appears where it is not listed.
        EXPECT_EQ(ok != nullptr, kWithOk.count(id) == 1);
        EXPECT_EQ(cancel != nullptr, kWithCancel.count(id) == 1);
        // A failed EXPECT does not end the test, so the pointer may still be null here even for a
        // dialog that should have the button.
        if (ok != nullptr) {
            EXPECT_EQ(ok->kind, ControlKind::DefaultButton);
        }
        if (cancel != nullptr) {
            EXPECT_EQ(cancel->kind, ControlKind::Button);
        }
        for (const auto& control : dialog->controls) {
            // Reads as "if it is a default button, its id is IDOK", which also keeps the progress
            // dialog, having no OK, free of any default button.
            EXPECT_TRUE(control.kind != ControlKind::DefaultButton || control.id == win::IDOK)
                << "default button " << control.id;
        }
    }
}

// Tab moves through the buttons in this order, and the focus starts on the first: OK where
// there is one, else the progress's Cancel.
TEST(DialogTemplates, TabStopsInOrder) {
    // The order within each list counts: it is the order of the controls in the template, which is
    // the order Tab follows. Moving a control in a template can therefore break this test even if
    // nothing else about it changes.
    const std::map<win::UINT, std::vector<int>> kTabStops = {
        {IDD_WELCOME, {win::IDOK}},
        {IDD_CANCEL_CONFIRM, {win::IDOK, win::IDCANCEL}},
        {IDD_OVERWRITE, {win::IDOK, win::IDCANCEL, IDC_OVERWRITE_YES_TO_ALL}},
        {IDD_FINISHED, {win::IDOK}},
        {IDD_DESTINATION, {win::IDOK, win::IDCANCEL, IDC_DESTINATION_CHANGE}},
        {IDD_FOLDER_PICKER, {}},
        {IDD_PROGRESS, {win::IDCANCEL}},
        {IDD_CANCELLED, {win::IDOK}}};
    for (const auto& dialog : SetupResources().dialogs) {
        std::vector<int> stops;
        for (const auto& control : dialog.controls) {
            // Judged by the style bit and not by the kind, so a label given a tab stop by mistake
            // would show up as an extra entry.
            if ((control.style & win::WS_TABSTOP) != 0) {
                stops.push_back(control.id);
            }
        }
        EXPECT_EQ(stops, kTabStops.at(dialog.id)) << "dialog " << dialog.id;
    }
}

TEST(DialogTemplates, EachDialogShowsItsIcon) {
    // Dialogs that are not listed, such as the destination and progress dialogs, must have no icon
    // at all.
    const std::map<win::UINT, std::vector<win::UINT>> kIcons = {{IDD_WELCOME, {IDI_SETUP}},
                                                                {IDD_CANCEL_CONFIRM, {IDI_SETUP}},
                                                                {IDD_OVERWRITE, {IDI_OVERWRITE}},
                                                                {IDD_FINISHED, {IDI_FINISHED}},
                                                                {IDD_CANCELLED, {IDI_FINISHED}}};
    for (const auto& dialog : SetupResources().dialogs) {
        std::vector<win::UINT> icons;
        for (const auto& control : dialog.controls) {
            if (control.kind == ControlKind::Icon) {
                icons.push_back(control.iconId);
            }
        }
        const auto want = kIcons.find(dialog.id);
        // The lists are compared whole, so a second icon in a dialog fails as well as a wrong one.
        EXPECT_EQ(icons, want != kIcons.end() ? want->second : std::vector<win::UINT>{})
            << "dialog " << dialog.id;
    }
}

TEST(DialogTemplates, NoTwoControlsOverlap) {
    for (const auto& dialog : SetupResources().dialogs) {
        for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
            // Starting at i + 1 takes each pair once and never a control with itself: six controls
            // make 15 pairs.
            for (std::size_t j = i + 1; j < dialog.controls.size(); ++j) {
                const auto& a = dialog.controls[i];
                const auto& b = dialog.controls[j];
                // Two rectangles are apart if one ends before the other begins, across or down.
                // Touching edges are allowed: a control at x 10 with width 20 ends at 30, and a
                // neighbour may start at x 30.
                const bool apart = a.x + a.cx <= b.x || b.x + b.cx <= a.x || a.y + a.cy <= b.y ||
                                   b.y + b.cy <= a.y;
                // Positions in the list are reported instead of ids, since icons all have the id
                // -1.
                EXPECT_TRUE(apart) << "dialog " << dialog.id << ": controls " << i << " and " << j;
            }
        }
    }
}

// Our own progress bar: last in dialog 108, so the template's controls keep their order, below
// the target path and above Cancel, as wide as the path; no tab stop.
TEST(DialogTemplates, TheProgressBarLiesBetweenTheTargetPathAndCancel) {
    const win::DialogTemplate* progress = FindSetupDialogTemplate(IDD_PROGRESS);
    ASSERT_NE(progress, nullptr);
    // Fatal, because the fixed positions 0 and 4 and the call of back() below rely on this count.
    ASSERT_EQ(progress->controls.size(), 6u);
    const win::ControlTemplate& bar = progress->controls.back();
    EXPECT_EQ(bar.id, IDC_PROGRESS_BAR);
    EXPECT_EQ(bar.kind, ControlKind::ProgressBar);
    EXPECT_EQ(bar.style & win::WS_TABSTOP, 0u);
    const win::ControlTemplate& path = progress->controls[4];
    const win::ControlTemplate& cancel = progress->controls[0];
    // Makes sure that the fixed positions hold the intended controls before their places are
    // compared; a reordered template stops here and not at a puzzling coordinate.
    ASSERT_EQ(path.id, IDC_PROGRESS_TARGET_PATH);
    ASSERT_EQ(cancel.id, win::IDCANCEL);
    // Stricter than the overlap test: touching is not enough, and at least one unit must stay free
    // above the bar and below it.
    EXPECT_GT(bar.y, path.y + path.cy);
    EXPECT_LT(bar.y + bar.cy, cancel.y);
    EXPECT_EQ(bar.x, path.x);
    EXPECT_EQ(bar.cx, path.cx);
}

TEST(DialogTemplates, NoDialogHasACloseBox) {
    constexpr DWORD kSysMenu = 0x00080000;
    for (const auto& dialog : SetupResources().dialogs) {
        // The bit must be clear in every style, the child template's included. In 0x10C008C4 the
        // fourth hex digit is 0, so the mask yields 0.
        EXPECT_EQ(dialog.style & kSysMenu, 0u) << dialog.id;
    }
}

TEST(DialogTemplates, EveryControlLiesInsideItsDialog) {
    for (const auto& dialog : SetupResources().dialogs) {
        for (const auto& c : dialog.controls) {
            // The right and bottom edges may coincide with the dialog's: in a dialog 200 wide, x
            // 150 with width 50 just fits and width 51 fails. A control without width or height
            // fails too.
            EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.cx > 0 && c.cy > 0 && c.x + c.cx <= dialog.cx &&
                        c.y + c.cy <= dialog.cy)
                << "dialog " << dialog.id << " control " << c.id;
        }
    }
}

TEST(DialogTemplates, IdsAreUniquePerDialogExceptIcons) {
    for (const auto& dialog : SetupResources().dialogs) {
        std::set<int> seen;
        for (const auto& c : dialog.controls) {
            // Holds both ways: an icon must have the id -1, and no other kind may have it. A label
            // with -1 could not be told apart by FindControl.
            EXPECT_EQ(c.id == -1, c.kind == ControlKind::Icon) << dialog.id;
            if (c.id != -1) {
                // Unique ids are what lets FindControl stop at its first match. The set is new for
                // each dialog, so different dialogs may share ids, as they do with IDOK and
                // IDC_TEXT.
                EXPECT_TRUE(seen.insert(c.id).second) << "dialog " << dialog.id << " id " << c.id;
            }
        }
    }
}

TEST(DialogTemplates, IconControlsNameIconsThatExist) {
    for (const auto& dialog : SetupResources().dialogs) {
        for (const auto& c : dialog.controls) {
            // The icon id is looked at only for icon controls; other kinds are not held to any
            // value of it.
            if (c.kind != ControlKind::Icon) {
                continue;
            }
            bool found = false;
            for (const auto& icon : SetupResources().icons) {
                // Once true, found stays true, so later icons in the list cannot undo a match.
                // With no icons in the resources it stays false and the control fails.
                found = found || icon.id == c.iconId;
            }
            EXPECT_TRUE(found) << "dialog " << dialog.id << " icon " << c.iconId;
        }
    }
}

}  // namespace
