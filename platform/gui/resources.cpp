/*
 * Keeps the registered resources behind a mutex and searches them by id; the first match wins and
 * an unknown id gives nullptr.
 */
#include "platform/gui/resources.h"

#include <mutex>

namespace win {
namespace {

std::mutex g_mutex;
Resources g_resources;

}  // namespace

void SetResources(const Resources& resources) {
    std::lock_guard lock(g_mutex);
    // Copies only the spans, so their arrays must outlive every lookup and returned pointer.
    g_resources = resources;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    std::lock_guard lock(g_mutex);
    for (const DialogTemplate& dialog : g_resources.dialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

const IconResource* FindIcon(UINT id) {
    std::lock_guard lock(g_mutex);
    for (const IconResource& icon : g_resources.icons) {
        if (icon.id == id) {
            return &icon;
        }
    }
    return nullptr;
}

}  // namespace win
