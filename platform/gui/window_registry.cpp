/*
 * Keeps the one table that maps window handles to their records, together with the order of
 * creation and of activation. RegisterWindow and UnregisterWindow add and remove entries,
 * MarkActive moves a window to the front, and the other functions search under the same lock.
 * Lookups hand out copies of records or lists of handles, so a caller can create or destroy
 * windows while it works through a result.
 */
#include <algorithm>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_registry.h"

namespace win::detail {
namespace {

struct Registry {
    std::mutex mutex;
    // Handles only count upwards and are not given out again, so an old handle finds no record
    // instead of a newer window's.
    std::uintptr_t nextHandle = 0x10000;
    std::unordered_map<HWND, WindowRecord> records;
    std::vector<HWND> creationOrder;
    std::list<HWND> activation;  // most recent first
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The caller must hold the registry's lock. Follows owners upwards: if A owns B and B owns C,
// asking about C and A first meets B, then A, and succeeds. The depth limit ends the walk should
// owners form a ring.
bool OwnedBy(const Registry& registry, HWND window, HWND owner) {
    for (int depth = 0; window != nullptr && depth < 64; ++depth) {
        auto it = registry.records.find(window);
        if (it == registry.records.end()) {
            return false;
        }
        if (it->second.owner == owner) {
            return true;
        }
        window = it->second.owner;
    }
    return false;
}

}  // namespace

bool IsTopLevel(WindowKind kind) {
    return kind != WindowKind::Control && kind != WindowKind::Child;
}

HWND RegisterWindow(const WindowRecord& record) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    HWND handle = reinterpret_cast<HWND>(registry.nextHandle);
    registry.nextHandle += 4;
    registry.records.emplace(handle, record);
    registry.creationOrder.push_back(handle);
    return handle;
}

void UnregisterWindow(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // All three containers are cleared together. The searches index records by handles from the
    // two lists, and that would insert an empty record for a handle left behind.
    registry.records.erase(window);
    std::erase(registry.creationOrder, window);
    registry.activation.remove(window);
}

std::optional<WindowRecord> FindWindowRecord(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.records.find(window);
    if (it == registry.records.end()) {
        return std::nullopt;
    }
    return it->second;
}

CWnd* WindowObject(HWND window) {
    auto record = FindWindowRecord(window);
    return record ? record->wnd : nullptr;
}

WindowImpl* WindowImplOf(HWND window) {
    auto record = FindWindowRecord(window);
    return record ? record->impl : nullptr;
}

// Looks only at controls directly under the parent. Where several share an id, the one created
// first is returned.
HWND FindControl(HWND parent, int controlId) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (HWND handle : registry.creationOrder) {
        const WindowRecord& record = registry.records[handle];
        if (record.owner == parent && record.kind == WindowKind::Control &&
            record.controlId == controlId) {
            return handle;
        }
    }
    return nullptr;
}

// Lists direct children only, newest first, so Destroy closes the latest windows before the older
// ones. Controls are included, and callers that want windows filter them by kind.
std::vector<HWND> OwnedWindows(HWND owner) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<HWND> owned;
    for (auto it = registry.creationOrder.rbegin(); it != registry.creationOrder.rend(); ++it) {
        if (registry.records[*it].owner == owner) {
            owned.push_back(*it);
        }
    }
    return owned;
}

std::vector<HWND> TopLevelWindows() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<HWND> windows;
    for (HWND handle : registry.creationOrder) {
        if (IsTopLevel(registry.records[handle].kind)) {
            windows.push_back(handle);
        }
    }
    return windows;
}

void MarkActive(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.records.contains(window)) {
        return;
    }
    // Removed before it is put in front, so a window appears once in the list however often it is
    // activated.
    registry.activation.remove(window);
    registry.activation.push_front(window);
}

// Finds the most recently active visible window owned by this one, directly or through others. The
// window itself is the answer when there is none.
HWND LastActivePopup(HWND window) {
    Registry& registry = TheRegistry();
    std::vector<HWND> candidates;
    {
        std::lock_guard lock(registry.mutex);
        for (HWND handle : registry.activation) {
            const WindowRecord& record = registry.records[handle];
            if (IsTopLevel(record.kind) && OwnedBy(registry, handle, window)) {
                candidates.push_back(handle);
            }
        }
    }
    // Visibility is asked outside the lock: it is the interface thread's to answer.
    for (HWND handle : candidates) {
        // WindowImplOf takes the same lock, which is not recursive, so calling it inside the block
        // above would deadlock. A candidate unregistered in the meantime gives null and is passed
        // over.
        WindowImpl* impl = WindowImplOf(handle);
        if (impl != nullptr && impl->IsVisible()) {
            return handle;
        }
    }
    return window;
}

}  // namespace win::detail
