// Calls on window handles, from any thread.
#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_registry.h"

namespace win {

using detail::CallFor;

// Looks the handle up on the calling thread, without CallFor, so the functions below can turn a
// gone window away at once. The window may still go before a queued call runs, which is why those
// calls look it up again.
BOOL IsWindow(HWND window) {
    return window != nullptr && detail::FindWindowRecord(window).has_value() ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    return CallFor<BOOL>(FALSE, [window] {
        WindowImpl* impl = detail::WindowImplOf(window);
        return impl != nullptr && impl->IsEnabled() ? TRUE : FALSE;
    });
}

BOOL EnableWindow(HWND window, BOOL enable) {
    return CallFor<BOOL>(FALSE, [window, enable] {
        CWnd* object = detail::WindowObject(window);
        return object != nullptr ? object->EnableWindow(enable) : FALSE;
    });
}

BOOL SetDlgItemText(HWND dialog, int controlId, const char* text) {
    // Looked up on the calling thread, so a missing id gives FALSE at once on either path below.
    const HWND control = detail::FindControl(dialog, controlId);
    if (control == nullptr) {
        return FALSE;
    }
    const std::string value = text != nullptr ? text : "";
    if (!detail::OnInterfaceThread()) {
        // Off the interface thread the text is handed over, not set here, so TRUE then means that
        // the control was found and the text passed on.
        detail::HandOverText(dialog, controlId, value);
        return TRUE;
    }
    WindowImpl* impl = detail::WindowImplOf(control);
    if (impl == nullptr) {
        return FALSE;
    }
    impl->SetText(value);
    return TRUE;
}

BOOL SetWindowText(HWND window, const char* text) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    const std::string value = text != nullptr ? text : "";
    // Unlike SetDlgItemText, this returns the outcome of the call itself from any thread.
    return CallFor<BOOL>(FALSE, [&] {
        WindowImpl* impl = detail::WindowImplOf(window);
        if (impl == nullptr) {
            return FALSE;
        }
        impl->SetText(value);
        return TRUE;
    });
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    // Positions from another thread: only the latest counts, shown at the screen's pace.
    if (message == PBM_SETPOS && !detail::OnInterfaceThread()) {
        detail::HandOverPosition(window, static_cast<int>(wParam));
        return TRUE;
    }
    // Captured by value, since the call may run after this function has returned. TRUE means
    // queued: a window destroyed before then gets no message, and whatever the parameters point to
    // must still exist when the message is handled.
    return detail::Post([=] {
        if (CWnd* object = detail::WindowObject(window)) {
            object->WindowProc(message, wParam, lParam);
        }
    })
               ? TRUE
               : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) {
        return 0;
    }
    // A 0 may be the handler's own answer or mean that the window went before the call ran.
    return CallFor<LRESULT>(0, [=] {
        CWnd* object = detail::WindowObject(window);
        return object != nullptr ? object->WindowProc(message, wParam, lParam) : 0;
    });
}

BOOL DestroyWindow(HWND window) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    return CallFor<BOOL>(FALSE, [window] {
        CWnd* object = detail::WindowObject(window);
        return object != nullptr ? object->DestroyWindow() : FALSE;
    });
}

BOOL ShowWindow(HWND window, int showCommand) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    return CallFor<BOOL>(FALSE, [window, showCommand] {
        CWnd* object = detail::WindowObject(window);
        return object != nullptr ? object->ShowWindow(showCommand) : FALSE;
    });
}

HWND GetDlgItem(HWND dialog, int controlId) {
    return detail::FindControl(dialog, controlId);
}

}  // namespace win
