#include "platform/kernel/events.h"

#include <chrono>

namespace win {

BOOL CEvent::SetEvent() {
    {
        std::lock_guard lock(m_mutex);
        m_bSignalled = true;
    }
    m_changed.notify_one();
    return TRUE;
}

DWORD CEvent::Wait(DWORD milliseconds) {
    std::unique_lock lock(m_mutex);
    auto signalled = [this] { return m_bSignalled; };
    if (milliseconds == 0) {
        // A poll: a timed wait of zero would still arm a timer and sleep for its slack.
        if (!m_bSignalled) {
            return WAIT_TIMEOUT;
        }
    } else if (milliseconds == INFINITE) {
        m_changed.wait(lock, signalled);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
        return WAIT_TIMEOUT;
    }
    m_bSignalled = false;
    return WAIT_OBJECT_0;
}

}  // namespace win
