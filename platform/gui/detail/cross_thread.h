#pragma once
// Calls carried to the interface thread. A blocking call waits, as a sent message waits; a
// posted task is queued and run by whichever loop runs. Tasks from one thread run in the order
// they were given. Once the program's loop has ended no task runs any more and blocking calls
// return at once, so no thread waits at shutdown for a loop that is gone.
#include <functional>
#include <string>

#include "platform/gui/window.h"

namespace win::detail {

// Called by the application object once the Qt application exists, and when its loop ended.
void StartInterfaceThread();
void EndInterfaceThreadCalls();
// The first half of the end, from any thread: no task runs any more and blocking calls return;
// the interface thread's own objects stay.
void RefuseInterfaceThreadCalls();
bool InterfaceCallsEnded();
// True once the application has made its interface thread, also after its end.
bool InterfaceThreadStarted();

bool OnInterfaceThread();
// Queues the task; false when it will never run.
bool Post(std::function<void()> task);
// Runs the task on the interface thread (at once when already there) and waits for it;
// false when it did not run.
bool Call(const std::function<void()>& task);

template <class Result, class Function>
Result CallFor(Result fallback, Function&& function) {
    Result result = fallback;
    Call([&] { result = function(); });
    return result;
}

// Hands a control's text to the interface thread without waiting: only the latest text of
// each control is applied, and always before any later call from the same thread. Texts given
// in a row by one thread are applied together, at most once a frame of the screen.
void HandOverText(HWND dialog, int controlId, const std::string& text);
// Hands a progress bar's position over in the same way (PBM_SETPOS posted from another thread).
void HandOverPosition(HWND bar, int position);

}  // namespace win::detail
