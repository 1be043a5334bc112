#pragma once
// Auto-reset events: one wait or poll consumes one set; a set while nobody waits stays pending;
// setting a signalled event changes nothing.
#include <condition_variable>
#include <mutex>

#include "platform/kernel/types.h"

namespace win {

class CEvent {
  public:
    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    BOOL SetEvent();
    // WAIT_OBJECT_0 when signalled (and reset in the same step), WAIT_TIMEOUT otherwise.
    DWORD Wait(DWORD milliseconds);

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSignalled = false;
};

inline BOOL SetEvent(CEvent& event) {
    return event.SetEvent();
}
inline DWORD WaitForSingleObject(CEvent& event, DWORD milliseconds) {
    return event.Wait(milliseconds);
}

}  // namespace win
