#pragma once
// Whether the texts of a dialog fit their controls, measured with the dialog font as the dialog
// lays its controls out and draws them. Needs the application object (fonts need Qt's GUI).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/resources.h"

namespace win {

// One text that would be cut: what it needs and what its control gives, in device pixels at
// the scale measured; for a wrapping label heights, for a button or a one-line label widths
// (and for a label's word longer than its line). nCharactersToCut is how many characters must
// go from the text's end for the rest to fit.
struct TextOverflow {
    UINT nDialogId;
    int nControlId;
    std::string strText;
    int nNeeded;
    int nAvailable;
    bool bHeight = false;
    std::size_t nCharactersToCut = 0;
};

// The text a control shows, given its id and its template text (in the configuration's code
// page, '&' marking a mnemonic).
using ControlTextOf = std::function<std::string(int controlId, const std::string& templateText)>;

// Every button and label of the template whose text from textOf does not fit at the given
// scale factor (1, 1.5, 2, ...).
std::vector<TextOverflow> FindTextOverflows(const DialogTemplate& dialog,
                                            const ControlTextOf& textOf, double scale);

// A dialog's caption against its title bar, which the window manager draws: the width the
// caption needs in the dialog font made bold, as title bars mostly draw it, and the dialog's
// width less kTitleBarButtons for the manager's buttons and borders, in device pixels at the
// scale. nullopt when it fits.
inline constexpr int kTitleBarButtons = 100;
std::optional<TextOverflow> FindCaptionOverflow(const DialogTemplate& dialog,
                                                const std::string& caption, double scale);

}  // namespace win
