/*
 * Holds the program's dialog layouts as data and hands them out by list or by id. Small helpers
 * pair each common kind of control with its style, and MakeTemplates assembles the table from
 * them. SetupDialogTemplates builds that table on its first call and keeps it, and
 * FindSetupDialogTemplate searches the same table, so spans and pointers from either refer to one
 * shared copy. Most texts here are defaults that the bindings in res/dialog_texts.h replace by
 * control id, so an id changed here must still match its binding there.
 */
#include "res/dialogs.h"

#include <vector>

#include "platform/gui/dialog.h"
#include "res/setup_resources.h"

namespace {

using win::ControlKind;
using win::DWORD;

// No template has a system menu, so no dialog has a close box.
constexpr DWORD kDialogStyle = win::WS_VISIBLE | win::WS_CAPTION | win::DS_CENTER |
                               win::DS_MODALFRAME | win::DS_SETFONT | win::DS_3DLOOK;
// For the progress and cancelled dialogs; the other captioned dialogs go without WS_POPUP.
constexpr DWORD kPopupDialogStyle = kDialogStyle | win::WS_POPUP;
// No caption or frame, because a child template sits inside another window; the clip styles keep
// it from painting over its siblings and its own children.
constexpr DWORD kChildTemplateStyle =
    win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | win::DS_SETFONT;

constexpr DWORD kChild = win::WS_CHILD | win::WS_VISIBLE;
// Differs from kButtonStyle only in the button type. In Win32 the default push button is the one
// that Return presses.
constexpr DWORD kDefaultButtonStyle = kChild | win::WS_TABSTOP | win::BS_DEFPUSHBUTTON;
constexpr DWORD kButtonStyle = kChild | win::WS_TABSTOP | win::BS_PUSHBUTTON;
// In Win32 WS_GROUP starts a new group at the control that carries it, so each label ends the
// group before it.
constexpr DWORD kLabelStyle = kChild | win::WS_GROUP | win::SS_LEFT;
constexpr DWORD kIconStyle = kChild | win::SS_ICON;
constexpr DWORD kGroupBoxStyle = kChild | win::BS_GROUPBOX;

// Stays visible only if no caption is bound: each table in kDialogTexts has a kCaption entry that
// replaces it.
constexpr const char* kDefaultTitle = "This is the default title";

// Position and size are in dialog units, like those of the other helpers, and relative to the
// dialog's client area. Callers pass 1 as the id, the Win32 value of IDOK, which the text tables
// bind by that name.
win::ControlTemplate DefaultButton(int id, const char* text, int x, int y, int cx, int cy) {
    return {id, ControlKind::DefaultButton, text, x, y, cx, cy, kDefaultButtonStyle};
}
win::ControlTemplate Button(int id, const char* text, int x, int y, int cx, int cy) {
    return {id, ControlKind::Button, text, x, y, cx, cy, kButtonStyle};
}
win::ControlTemplate Label(int id, const char* text, int x, int y, int cx, int cy) {
    return {id, ControlKind::Label, text, x, y, cx, cy, kLabelStyle};
}
// Every icon gets the id -1, so the id cannot tell one icon from another. The picture is chosen by
// the trailing iconId, a field the other helpers leave out.
win::ControlTemplate Icon(win::UINT iconId, int x, int y, int cx, int cy) {
    return {-1, ControlKind::Icon, "", x, y, cx, cy, kIconStyle, iconId};
}

// Each entry gives id, style, width, height, title and controls. Controls must fit within the
// width and height: in the progress dialog a label at x 7 with width 258 ends at 265, which leaves
// 7 of the 272 units as the right margin, equal to the left. A button is centred by hand: at x 67
// with width 50 its middle is 92, against 93 for half of 186. Changing a dialog's size therefore
// means moving its controls too.
std::vector<win::DialogTemplate> MakeTemplates() {
    return {
        {IDD_WELCOME,
         kDialogStyle,
         186,
         95,
         kDefaultTitle,
         {
             DefaultButton(1, "OK", 67, 73, 50, 14),
             Label(IDC_TEXT, "This is the default welcome text.", 43, 12, 135, 44),
             Icon(IDI_SETUP, 9, 12, 18, 20),
         }},
        {IDD_CANCEL_CONFIRM,
         kDialogStyle,
         186,
         95,
         kDefaultTitle,
         {
             DefaultButton(1, "OK", 25, 74, 50, 14),
             Button(2, "Cancel", 115, 74, 50, 14),
             Label(IDC_TEXT, "This is the default \"Cancel\" text", 31, 14, 141, 42),
             Icon(IDI_SETUP, 5, 14, 18, 20),
         }},
        {IDD_OVERWRITE,
         kDialogStyle,
         277,
         140,
         kDefaultTitle,
         {
             DefaultButton(1, "OK", 23, 116, 50, 14),
             Button(2, "Cancel", 201, 116, 50, 14),
             Button(IDC_OVERWRITE_YES_TO_ALL, "Yes To All", 114, 116, 50, 14),
             Label(IDC_TEXT, "This folder already contains a file called '%s'.", 36, 6, 230, 21),
             Icon(IDI_OVERWRITE, 6, 6, 18, 20),
             Label(IDC_OVERWRITE_EXISTING, "Would you like to replace the existing file", 36, 30,
                   215, 8),
             Label(IDC_OVERWRITE_EXISTING_SIZE, "975 KB", 56, 47, 67, 8),
             Label(IDC_OVERWRITE_EXISTING_DATE, "modified on %s", 56, 60, 209, 8),
             Label(IDC_OVERWRITE_WITH, "with this one?", 35, 72, 44, 8),
             Label(IDC_OVERWRITE_NEW_SIZE, "975 KB", 57, 84, 70, 8),
             Label(IDC_OVERWRITE_NEW_DATE, "modified on %s", 57, 97, 209, 8),
         }},
        {IDD_FINISHED,
         kDialogStyle,
         186,
         95,
         kDefaultTitle,
         {
             DefaultButton(1, "OK", 67, 74, 50, 14),
             Label(IDC_TEXT, "This is the default text", 31, 7, 148, 60),
             Icon(IDI_FINISHED, 5, 7, 18, 20),
         }},
        {IDD_DESTINATION,
         kDialogStyle,
         235,
         167,
         kDefaultTitle,
         {
             DefaultButton(1, "OK", 23, 146, 50, 14),
             Button(2, "Cancel", 154, 146, 50, 14),
             Label(IDC_TEXT, "This is the default text", 7, 7, 221, 49),
             Label(IDC_DESTINATION_FOLDER, "This is the default location", 7, 75, 221, 8),
             Button(IDC_DESTINATION_CHANGE, "Change", 92, 95, 50, 14),
         }},
        // The folder picker's Explorer-style child template; 1119 is where the platform
        // dialog's own controls would go.
        {IDD_FOLDER_PICKER,
         kChildTemplateStyle,
         323,
         184,
         "",
         {
             {1119, ControlKind::GroupBox, "", 7, 7, 309, 128, kGroupBoxStyle},
         }},
        {IDD_PROGRESS,
         kPopupDialogStyle,
         272,
         154,
         kDefaultTitle,
         {
             Button(2, "Cancel", 111, 133, 50, 14),
             Label(IDC_TEXT, "Setup is installing", 7, 7, 114, 8),
             Label(IDC_PROGRESS_FILE_NAME, "filename1", 7, 28, 258, 8),
             Label(IDC_PROGRESS_TO, "to", 7, 50, 31, 8),
             Label(IDC_PROGRESS_TARGET_PATH, "filename2", 7, 71, 258, 8),
             // Ours, after the others so that they keep their order; no tab stop.
             {IDC_PROGRESS_BAR, ControlKind::ProgressBar, "", 7, 100, 258, 12, kChild},
         }},
        {IDD_CANCELLED,
         kPopupDialogStyle,
         210,
         102,
         kDefaultTitle,
         {
             DefaultButton(1, "OK", 81, 81, 50, 14),
             Label(IDC_TEXT, "This is the default", 42, 11, 160, 56),
             Icon(IDI_FINISHED, 7, 11, 18, 20),
         }},
    };
}

}  // namespace

// The local static is built once, on first use, so another file's static initialiser may call this
// without depending on initialisation order. The vector is const, so the span stays valid until
// the program's statics are destroyed.
std::span<const win::DialogTemplate> SetupDialogTemplates() {
    static const std::vector<win::DialogTemplate> templates = MakeTemplates();
    return templates;
}

// A linear search; if two templates shared an id, the first would win. The caller does not own the
// result.
const win::DialogTemplate* FindSetupDialogTemplate(win::UINT id) {
    // The loop variable must stay a reference: the address of a copy would dangle once the
    // function returned.
    for (const win::DialogTemplate& dialog : SetupDialogTemplates()) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}
