// The templates as the dialogs must be built from them: every control in tab order with its
// id, kind, text, rectangle and style, and every dialog's size, caption and style.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "res/setup_resources.h"

namespace {

using win::ControlKind;
using win::DWORD;

struct Control {
    int id;
    ControlKind kind;
    std::string text;
    int x, y, cx, cy;
    win::UINT icon = 0;
};

struct Dialog {
    win::UINT id;
    DWORD style;
    int cx, cy;
    std::string caption;
    std::vector<Control> controls;
};

constexpr ControlKind D = ControlKind::DefaultButton;
constexpr ControlKind B = ControlKind::Button;
constexpr ControlKind L = ControlKind::Label;
constexpr ControlKind I = ControlKind::Icon;
const std::string kTitle = "This is the default title";

const std::vector<Dialog> kExpected = {
    {101,
     0x10C008C4,
     186,
     95,
     kTitle,
     {{1, D, "OK", 67, 73, 50, 14},
      {1000, L, "This is the default welcome text.", 43, 12, 135, 44},
      {-1, I, "", 9, 12, 18, 20, 31234}}},
    {102,
     0x10C008C4,
     186,
     95,
     kTitle,
     {{1, D, "OK", 25, 74, 50, 14},
      {2, B, "Cancel", 115, 74, 50, 14},
      {1000, L, "This is the default \"Cancel\" text", 31, 14, 141, 42},
      {-1, I, "", 5, 14, 18, 20, 31234}}},
    {103,
     0x10C008C4,
     277,
     140,
     kTitle,
     {{1, D, "OK", 23, 116, 50, 14},
      {2, B, "Cancel", 201, 116, 50, 14},
      {1001, B, "Yes To All", 114, 116, 50, 14},
      {1000, L, "This folder already contains a file called '%s'.", 36, 6, 230, 21},
      {-1, I, "", 6, 6, 18, 20, 112},
      {1008, L, "Would you like to replace the existing file", 36, 30, 215, 8},
      {1010, L, "975 KB", 56, 47, 67, 8},
      {1011, L, "modified on %s", 56, 60, 209, 8},
      {1012, L, "with this one?", 35, 72, 44, 8},
      {1013, L, "975 KB", 57, 84, 70, 8},
      {1014, L, "modified on %s", 57, 97, 209, 8}}},
    {104,
     0x10C008C4,
     186,
     95,
     kTitle,
     {{1, D, "OK", 67, 74, 50, 14},
      {1000, L, "This is the default text", 31, 7, 148, 60},
      {-1, I, "", 5, 7, 18, 20, 110}}},
    {105,
     0x10C008C4,
     235,
     167,
     kTitle,
     {{1, D, "OK", 23, 146, 50, 14},
      {2, B, "Cancel", 154, 146, 50, 14},
      {1000, L, "This is the default text", 7, 7, 221, 49},
      {1003, L, "This is the default location", 7, 75, 221, 8},
      {1002, B, "Change", 92, 95, 50, 14}}},
    {107, 0x56000040, 323, 184, "", {{1119, ControlKind::GroupBox, "", 7, 7, 309, 128}}},
    {108,
     0x90C008C4,
     272,
     154,
     kTitle,
     {{2, B, "Cancel", 111, 133, 50, 14},
      {1000, L, "Setup is installing", 7, 7, 114, 8},
      {1007, L, "filename1", 7, 28, 258, 8},
      {1008, L, "to", 7, 50, 31, 8},
      {1009, L, "filename2", 7, 71, 258, 8},
      // Our own progress bar, below the target path and above Cancel, after the others.
      {1020, ControlKind::ProgressBar, "", 7, 100, 258, 12}}},
    {111,
     0x90C008C4,
     210,
     102,
     kTitle,
     {{1, D, "OK", 81, 81, 50, 14},
      {1000, L, "This is the default", 42, 11, 160, 56},
      {-1, I, "", 7, 11, 18, 20, 110}}},
};

DWORD StyleOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::DefaultButton:
            return 0x50010001;
        case ControlKind::Button:
            return 0x50010000;
        case ControlKind::Label:
            return 0x50020000;
        case ControlKind::Icon:
            return 0x50000003;
        case ControlKind::GroupBox:
            return 0x50000007;
        case ControlKind::ProgressBar:
            return 0x50000000;
    }
    return 0;
}

const win::DialogTemplate* Find(win::UINT id) {
    for (const auto& dialog : SetupResources().dialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

TEST(DialogTemplates, HoldExactlyTheEightTemplates) {
    std::multiset<win::UINT> ids;
    for (const auto& dialog : SetupResources().dialogs) {
        ids.insert(dialog.id);
    }
    EXPECT_EQ(ids, (std::multiset<win::UINT>{101, 102, 103, 104, 105, 107, 108, 111}));
}

TEST(DialogTemplates, MatchTheirTablesInTabOrder) {
    for (const Dialog& want : kExpected) {
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        const win::DialogTemplate* got = Find(want.id);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->style, want.style);
        EXPECT_EQ(got->cx, want.cx);
        EXPECT_EQ(got->cy, want.cy);
        EXPECT_EQ(std::string(got->caption), want.caption);
        ASSERT_EQ(got->controls.size(), want.controls.size());
        for (std::size_t i = 0; i < want.controls.size(); ++i) {
            const Control& w = want.controls[i];
            const win::ControlTemplate& g = got->controls[i];
            SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(w.id));
            EXPECT_EQ(g.id, w.id);
            EXPECT_EQ(g.kind, w.kind);
            EXPECT_EQ(std::string(g.text), w.text);
            EXPECT_EQ(g.x, w.x);
            EXPECT_EQ(g.y, w.y);
            EXPECT_EQ(g.cx, w.cx);
            EXPECT_EQ(g.cy, w.cy);
            EXPECT_EQ(g.style, StyleOf(w.kind));
            EXPECT_EQ(g.iconId, w.icon);
        }
    }
}

TEST(DialogTemplates, NoDialogHasACloseBox) {
    constexpr DWORD kSysMenu = 0x00080000;
    for (const auto& dialog : SetupResources().dialogs) {
        EXPECT_EQ(dialog.style & kSysMenu, 0u) << dialog.id;
    }
}

TEST(DialogTemplates, EveryControlLiesInsideItsDialog) {
    for (const auto& dialog : SetupResources().dialogs) {
        for (const auto& c : dialog.controls) {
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
            EXPECT_EQ(c.id == -1, c.kind == ControlKind::Icon) << dialog.id;
            if (c.id != -1) {
                EXPECT_TRUE(seen.insert(c.id).second) << "dialog " << dialog.id << " id " << c.id;
            }
        }
    }
}

TEST(DialogTemplates, IconControlsNameIconsThatExist) {
    for (const auto& dialog : SetupResources().dialogs) {
        for (const auto& c : dialog.controls) {
            if (c.kind != ControlKind::Icon) {
                continue;
            }
            bool found = false;
            for (const auto& icon : SetupResources().icons) {
                found = found || icon.id == c.iconId;
            }
            EXPECT_TRUE(found) << "dialog " << dialog.id << " icon " << c.iconId;
        }
    }
}

}  // namespace
