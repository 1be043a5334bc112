/*
 * Joins the dialog templates and the icon table into one set of resources, built on first use and
 * shared by later callers.
 */
#include "res/setup_resources.h"

#include "res/dialogs.h"
#include "res/icons/replace_32.xpm"
#include "res/icons/replace_64.xpm"
#include "res/icons/setup_16.xpm"
#include "res/icons/setup_16_at2x.xpm"
#include "res/icons/setup_32.xpm"
#include "res/icons/setup_64.xpm"

namespace {

// The second list repeats the first at double size, in the same order. IDI_FINISHED reuses the
// setup pictures but has no 16 px one.
const std::vector<win::IconResource>& Icons() {
    static const std::vector<win::IconResource> icons = {
        {IDI_SETUP,
         {setup_32_xpm, setup_16_xpm},
         {setup_64_xpm, setup_16_at2x_xpm},
         "A computer with an open carton beside it"},
        {IDI_FINISHED, {setup_32_xpm}, {setup_64_xpm}, "A computer with an open carton beside it"},
        {IDI_OVERWRITE,
         {replace_32_xpm},
         {replace_64_xpm},
         "Two sheets of paper with arrows between them, one crossed out"},
    };
    return icons;
}

}  // namespace

const win::Resources& SetupResources() {
    static const win::Resources resources{SetupDialogTemplates(), Icons()};
    return resources;
}
