#include "res/setup_resources.h"

#include "res/dialogs.h"
#include "res/icons/replace_32.xpm"
#include "res/icons/setup_16.xpm"
#include "res/icons/setup_32.xpm"

namespace {

const std::vector<win::IconResource>& Icons() {
    static const std::vector<win::IconResource> icons = {
        {IDI_SETUP, {setup_32_xpm, setup_16_xpm}},
        {IDI_FINISHED, {setup_32_xpm}},
        {IDI_OVERWRITE, {replace_32_xpm}},
    };
    return icons;
}

}  // namespace

const win::Resources& SetupResources() {
    static const win::Resources resources{SetupDialogTemplates(), Icons()};
    return resources;
}
