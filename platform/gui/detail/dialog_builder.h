#pragma once
// Builds a dialog's window from its template and runs the dialog's side of the framework.
#include <QFont>
#include <QRect>

#include "platform/gui/dialog.h"
#include "platform/gui/resources.h"

namespace win {

class DialogRunner {
  public:
    // Creates the window and its controls, sends WM_INITDIALOG (OnInitDialog) and gives the
    // focus to the first tab stop when it returns TRUE. FALSE when the window is gone after.
    static BOOL CreateIndirect(CDialog& dialog, const DialogTemplate& dialogTemplate, HWND owner,
                               bool modal);
    static BOOL InitDialog(CDialog& dialog) { return dialog.OnInitDialog(); }
    static void FocusFirstTabStop(HWND dialog);
};

namespace detail {

// The dialog font: a sans face at 8 points (Liberation Sans, with Arial's metrics), with
// unhinted advances so that a text is as wide at every scale as it was measured.
QFont DialogFont();
// The dialog font's base units in logical pixels: x the average width of the 52 letters,
// unrounded because Qt lays text out in fractional widths too; y the whole-pixel cell height.
struct BaseUnits {
    double x;
    double y;
};
BaseUnits DialogBaseUnits();
// Dialog units to pixels: x * baseX / 4, y * baseY / 8, each rounded.
QRect DialogUnitsToPixels(int x, int y, int cx, int cy);

}  // namespace detail
}  // namespace win
