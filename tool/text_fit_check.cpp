#include "tool/text_fit_check.h"

#include <map>
#include <utility>

#include "core/resource_ids.h"
#include "platform/gui/app.h"
#include "platform/gui/text_fit.h"
#include "res/dialogs.h"
#include "res/setup_resources.h"
#include "tool/text_form.h"
#include "ui/overwrite_dlg.h"
#include "ui/text_binding.h"

namespace {

// Where the dialogs show a SETUP.TXT line (captions are window titles and not measured).
struct Placement {
    win::UINT nDialog;
    int nControl;
    std::size_t nLine;
};

constexpr Placement kPlacements[] = {
    {IDD_WELCOME, win::IDOK, 0},           {IDD_CANCEL_CONFIRM, win::IDOK, 0},
    {IDD_OVERWRITE, win::IDOK, 0},         {IDD_FINISHED, win::IDOK, 0},
    {IDD_DESTINATION, win::IDOK, 0},       {IDD_CANCELLED, win::IDOK, 0},
    {IDD_CANCEL_CONFIRM, win::IDCANCEL, 1}, {IDD_OVERWRITE, win::IDCANCEL, 1},
    {IDD_DESTINATION, win::IDCANCEL, 1},   {IDD_PROGRESS, win::IDCANCEL, 1},
    {IDD_WELCOME, IDC_TEXT, 5},            {IDD_DESTINATION, IDC_TEXT, 7},
    {IDD_CANCEL_CONFIRM, IDC_TEXT, 9},     {IDD_PROGRESS, IDC_TEXT, 11},
    {IDD_PROGRESS, IDC_PROGRESS_TO, 12},   {IDD_FINISHED, IDC_TEXT, 14},
    {IDD_OVERWRITE, IDC_TEXT, 18},         {IDD_OVERWRITE, IDC_OVERWRITE_EXISTING, 19},
    {IDD_OVERWRITE, IDC_OVERWRITE_EXISTING_DATE, 20}, {IDD_OVERWRITE, IDC_OVERWRITE_NEW_DATE, 20},
    {IDD_OVERWRITE, IDC_OVERWRITE_WITH, 21}, {IDD_OVERWRITE, IDC_OVERWRITE_YES_TO_ALL, 22},
    {IDD_CANCELLED, IDC_TEXT, 25},
};

// The scales a reader's screen may have; a text must fit at each.
constexpr double kScales[] = {1.0, 1.5, 2.0};

const char* DialogName(win::UINT id) {
    switch (id) {
        case IDD_WELCOME:
            return "the welcome dialog";
        case IDD_CANCEL_CONFIRM:
            return "the cancel question";
        case IDD_OVERWRITE:
            return "the overwrite question";
        case IDD_FINISHED:
            return "the finished dialog";
        case IDD_DESTINATION:
            return "the destination dialog";
        case IDD_PROGRESS:
            return "the progress dialog";
        case IDD_CANCELLED:
            return "the cancelled dialog";
        default:
            return "a dialog";
    }
}

// The text a control shows: lines 18 and 20 with the widest value Setup puts in.
std::string Shown(const TextFitInput& input, const Placement& placement) {
    const std::string line = LineOrEmpty(input.texts->table, placement.nLine);
    if (placement.nLine == 18) {
        return FormatLine(line, input.strLongestFileName);
    }
    if (placement.nLine == 20) {
        // The longest weekday and month, two-digit day and hour.
        const win::SYSTEMTIME widest{2026, 9, 3, 30, 12, 59, 59, 0};
        return FormatLine(line, FormatFileDate(widest));
    }
    return line;
}

struct Overflow {
    double scale;
    win::TextOverflow overflow;
};

// (dialog, control) -> the smallest scale at which its text does not fit.
std::map<std::pair<win::UINT, int>, Overflow> Measure(const TextFitInput& input) {
    std::map<std::pair<win::UINT, int>, std::string> shown;
    for (const Placement& placement : kPlacements) {
        if (placement.nLine < input.texts->table.size()) {
            shown[{placement.nDialog, placement.nControl}] = Shown(input, placement);
        }
    }
    std::map<std::pair<win::UINT, int>, Overflow> found;
    for (const double scale : kScales) {
        for (const win::DialogTemplate& dialog : SetupDialogTemplates()) {
            const auto textOf = [&](int control, const std::string& strTemplate) {
                const auto it = shown.find({dialog.id, control});
                return it != shown.end() ? it->second : strTemplate;
            };
            for (const win::TextOverflow& o : win::FindTextOverflows(dialog, textOf, scale)) {
                if (shown.count({o.nDialogId, o.nControlId}) != 0) {
                    found.try_emplace({o.nDialogId, o.nControlId}, Overflow{scale, o});
                }
            }
        }
    }
    return found;
}

}  // namespace

void CheckTextFit(const TextFitInput& input, std::vector<Finding>& findings) {
    for (const auto& [where, found] : Measure(input)) {
        for (const Placement& placement : kPlacements) {
            if (placement.nDialog != where.first || placement.nControl != where.second) {
                continue;
            }
            const bool wraps = placement.nControl == IDC_TEXT;
            findings.push_back(
                {Severity::Error, "SETUP.TXT", EditorLineOf(*input.texts, placement.nLine),
                 "line " + std::to_string(placement.nLine) + " does not fit its " +
                     (wraps ? "label" : "control") + " in " + DialogName(placement.nDialog) +
                     (found.scale > 1.0
                          ? " on a screen scaled " + std::to_string(int(found.scale * 100)) + "%"
                          : "") +
                     ": it needs " + std::to_string(found.overflow.nNeeded) + " pixels " +
                     (wraps ? "of height" : "of width") + ", the control has " +
                     std::to_string(found.overflow.nAvailable)});
            break;
        }
    }
}
