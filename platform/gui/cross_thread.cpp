#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/registry.h"
#include "platform/gui/detail/window_impl.h"

namespace win::detail {
namespace {

const QEvent::Type kTaskEvent = static_cast<QEvent::Type>(QEvent::User + 17);

std::atomic<bool> g_ended{false};

class TaskEvent : public QEvent {
  public:
    explicit TaskEvent(std::function<void()> task) : QEvent(kTaskEvent), task(std::move(task)) {}
    std::function<void()> task;
};

// Taken while a task event is made and while it is taken apart: the hand-over inside Qt is
// then visible to the thread sanitizer too.
std::mutex g_taskMutex;

// Lives on the interface thread; runs the tasks that other threads queue.
class Dispatcher : public QObject {
  public:
    bool event(QEvent* event) override {
        std::function<void()> task;
        {
            std::lock_guard lock(g_taskMutex);
            if (event->type() != kTaskEvent) {
                return QObject::event(event);
            }
            task = std::move(static_cast<TaskEvent*>(event)->task);
        }
        if (!g_ended.load()) {
            task();
        }
        return true;
    }
};

std::atomic<bool> g_started{false};
std::thread::id g_interfaceThread;
std::mutex g_postMutex;  // guards the dispatcher's life against posting threads
Dispatcher* g_dispatcher = nullptr;

std::mutex g_waitMutex;
std::condition_variable g_waitDone;

struct PendingTexts {
    std::mutex mutex;
    std::map<std::pair<HWND, int>, std::string> texts;
};

PendingTexts& Pending() {
    static PendingTexts pending;
    return pending;
}

void ApplyPendingText(std::pair<HWND, int> key) {
    std::string text;
    {
        PendingTexts& pending = Pending();
        std::lock_guard lock(pending.mutex);
        auto it = pending.texts.find(key);
        if (it == pending.texts.end()) {
            return;
        }
        text = std::move(it->second);
        pending.texts.erase(it);
    }
    if (WindowImpl* control = WindowImplOf(FindControl(key.first, key.second))) {
        control->SetText(text);
    }
}

}  // namespace

void StartInterfaceThread() {
    std::lock_guard lock(g_postMutex);
    g_interfaceThread = std::this_thread::get_id();
    if (g_dispatcher == nullptr) {
        g_dispatcher = new Dispatcher;
    }
    g_ended = false;
    g_started = true;
}

void EndInterfaceThreadCalls() {
    {
        std::lock_guard lock(g_postMutex);
        g_ended = true;
        delete g_dispatcher;
        g_dispatcher = nullptr;
    }
    { std::lock_guard lock(g_waitMutex); }
    g_waitDone.notify_all();
}

bool InterfaceCallsEnded() {
    return g_ended.load();
}

bool InterfaceThreadStarted() {
    return g_started.load();
}

bool OnInterfaceThread() {
    // Before the application starts there is only the one thread.
    return !g_started.load() || std::this_thread::get_id() == g_interfaceThread;
}

bool Post(std::function<void()> task) {
    std::lock_guard lock(g_postMutex);
    if (g_ended.load() || g_dispatcher == nullptr) {
        return false;
    }
    TaskEvent* event = nullptr;
    {
        std::lock_guard taskLock(g_taskMutex);
        event = new TaskEvent(std::move(task));
    }
    QCoreApplication::postEvent(g_dispatcher, event);
    return true;
}

bool Call(const std::function<void()>& task) {
    if (OnInterfaceThread()) {
        task();
        return true;
    }
    auto done = std::make_shared<bool>(false);
    // The task is held by reference: after the end no task runs, so the caller may return.
    const bool posted = Post([done, &task] {
        task();
        {
            std::lock_guard lock(g_waitMutex);
            *done = true;
        }
        g_waitDone.notify_all();
    });
    if (!posted) {
        return false;
    }
    std::unique_lock lock(g_waitMutex);
    g_waitDone.wait(lock, [&] { return *done || g_ended.load(); });
    return *done;
}

void HandOverText(HWND dialog, int controlId, const std::string& text) {
    const std::pair<HWND, int> key{dialog, controlId};
    bool first = false;
    {
        PendingTexts& pending = Pending();
        std::lock_guard lock(pending.mutex);
        auto [it, inserted] = pending.texts.try_emplace(key);
        it->second = text;
        first = inserted;
    }
    // A text already queued is replaced in place; its task, queued before any later call of
    // this thread, applies the latest one.
    if (first && !Post([key] { ApplyPendingText(key); })) {
        PendingTexts& pending = Pending();
        std::lock_guard lock(pending.mutex);
        pending.texts.erase(key);
    }
}

}  // namespace win::detail
