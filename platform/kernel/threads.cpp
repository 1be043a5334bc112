// The platform owns every worker thread. A thread's state is shared with its own body, so a
// thread that is still running when the process ends touches nothing that has been freed.
#include "platform/kernel/threads.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/kernel/errors.h"

namespace win {

class CWinThread {
  public:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pFinished = std::make_shared<std::atomic<bool>>(false);
};

namespace {

class Registry {
  public:
    ~Registry() {
        JoinFinished();
        // A worker still running at exit is left to the end of the process.
        std::lock_guard lock(m_mutex);
        for (auto& thread : m_threads) {
            thread->m_thread.detach();
        }
    }

    void Add(std::unique_ptr<CWinThread> thread) {
        std::lock_guard lock(m_mutex);
        m_threads.push_back(std::move(thread));
    }

    bool AnyRunning() {
        std::lock_guard lock(m_mutex);
        for (const auto& thread : m_threads) {
            if (!thread->m_pFinished->load()) {
                return true;
            }
        }
        return false;
    }

    // Joins outside the lock, so that a joined thread may itself start or join threads.
    void Join(bool all) {
        for (;;) {
            std::vector<std::unique_ptr<CWinThread>> taken = Take(all);
            if (taken.empty()) {
                return;
            }
            for (auto& thread : taken) {
                thread->m_thread.join();
            }
        }
    }

    void JoinFinished() { Join(false); }

  private:
    std::vector<std::unique_ptr<CWinThread>> Take(bool all) {
        std::lock_guard lock(m_mutex);
        std::vector<std::unique_ptr<CWinThread>> taken;
        std::vector<std::unique_ptr<CWinThread>> kept;
        for (auto& thread : m_threads) {
            if (all || thread->m_pFinished->load()) {
                taken.push_back(std::move(thread));
            } else {
                kept.push_back(std::move(thread));
            }
        }
        m_threads = std::move(kept);
        return taken;
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<CWinThread>> m_threads;
};

Registry& Threads() {
    static Registry registry;
    return registry;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* parameter, int /*priority*/,
                           UINT /*stackSize*/, DWORD /*createFlags*/,
                           void* /*securityAttributes*/) {
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& registry = Threads();
    registry.JoinFinished();
    auto thread = std::make_unique<CWinThread>();
    CWinThread* result = thread.get();
    try {
        thread->m_thread = std::thread([proc, parameter, finished = thread->m_pFinished] {
            proc(parameter);
            finished->store(true);
        });
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    registry.Add(std::move(thread));
    return result;
}

bool WorkerThreadsRunning() {
    return Threads().AnyRunning();
}

void JoinWorkerThreads(bool wait) {
    Threads().Join(wait);
}

}  // namespace win
