#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_registry.h"

namespace win::detail {
namespace {

const QEvent::Type kTaskEvent = static_cast<QEvent::Type>(QEvent::User + 17);

std::atomic<bool> g_ended{false};

class TaskEvent : public QEvent {
  public:
    TaskEvent(std::function<void()> task, bool afterTexts)
        : QEvent(kTaskEvent), m_task(std::move(task)), m_bAfterTexts(afterTexts) {}
    std::function<void()> m_task;
    bool m_bAfterTexts;  // a call of another thread: the texts it handed over come first
};

void ApplyHandedOver(bool takeOpenBatch);

// Taken while a task event is made and while it is taken apart: the hand-over inside Qt is
// then visible to the thread sanitizer too.
std::mutex g_taskMutex;

// Lives on the interface thread; runs the tasks that other threads queue.
class Dispatcher : public QObject {
  public:
    bool event(QEvent* event) override {
        std::function<void()> task;
        bool afterTexts = false;
        {
            std::lock_guard lock(g_taskMutex);
            if (event->type() != kTaskEvent) {
                return QObject::event(event);
            }
            task = std::move(static_cast<TaskEvent*>(event)->m_task);
            afterTexts = static_cast<TaskEvent*>(event)->m_bAfterTexts;
        }
        if (!g_ended.load()) {
            if (afterTexts) {
                ApplyHandedOver(false);
            }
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

using Clock = std::chrono::steady_clock;
using ControlKey = std::pair<HWND, int>;
// A batch still open this long after its first text is applied on its own, closed or not.
constexpr auto kLongestOpenBatch = std::chrono::milliseconds(50);

// Texts and bar positions handed over by other threads. The texts a thread hands over in a row
// form one batch, closed by its next call of any other kind or by a second text for a control
// of the batch; only closed batches are applied, all together, so no paint shows half of one.
struct HandedOver {
    std::mutex mutex;
    std::map<ControlKey, std::string> readyTexts;
    std::map<HWND, int> readyPositions;
    std::map<ControlKey, std::string> openTexts;
    std::thread::id openThread;
    Clock::time_point openSince;
    bool flushPlanned = false;
    Clock::time_point lastFlush;  // interface thread only
};

HandedOver& Pending() {
    static HandedOver pending;
    return pending;
}

// Under the lock.
void CloseBatch(HandedOver& pending) {
    for (auto& [key, text] : pending.openTexts) {
        pending.readyTexts[key] = std::move(text);
    }
    pending.openTexts.clear();
}

void CloseOwnBatch() {
    HandedOver& pending = Pending();
    std::lock_guard lock(pending.mutex);
    if (!pending.openTexts.empty() && pending.openThread == std::this_thread::get_id()) {
        CloseBatch(pending);
    }
}

void ApplyHandedOver(bool takeOpenBatch) {
    std::map<ControlKey, std::string> texts;
    std::map<HWND, int> positions;
    {
        HandedOver& pending = Pending();
        std::lock_guard lock(pending.mutex);
        if (takeOpenBatch && !pending.openTexts.empty() &&
            Clock::now() - pending.openSince >= kLongestOpenBatch) {
            CloseBatch(pending);
        }
        texts.swap(pending.readyTexts);
        positions.swap(pending.readyPositions);
    }
    for (const auto& [key, text] : texts) {
        if (WindowImpl* control = WindowImplOf(FindControl(key.first, key.second))) {
            control->SetText(text);
        }
    }
    for (const auto& [bar, position] : positions) {
        if (WindowImpl* control = WindowImplOf(bar)) {
            control->ProgressMessage(PBM_SETPOS, static_cast<WPARAM>(position), 0);
        }
    }
}

// The screen's frame time: more updates than frames would never be seen.
std::chrono::milliseconds FrameTime() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate =
        screen != nullptr && screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
    return std::chrono::milliseconds(static_cast<int>(1000 / rate));
}

bool PostTask(std::function<void()> task, bool afterTexts);

// On the interface thread, at the next frame: applies what is ready, and plans again while a
// batch is still open.
void FlushHandedOver() {
    HandedOver& pending = Pending();
    {
        std::lock_guard lock(pending.mutex);
        pending.flushPlanned = false;
    }
    ApplyHandedOver(true);
    pending.lastFlush = Clock::now();
    bool again = false;
    {
        std::lock_guard lock(pending.mutex);
        again =
            !pending.flushPlanned && (!pending.openTexts.empty() || !pending.readyTexts.empty() ||
                                      !pending.readyPositions.empty());
        pending.flushPlanned = pending.flushPlanned || again;
    }
    if (again) {
        QTimer::singleShot(FrameTime(), g_dispatcher, FlushHandedOver);
    }
}

void PlanFlush() {
    PostTask(
        [] {
            const HandedOver& pending = Pending();
            const auto due = pending.lastFlush + FrameTime();
            const auto now = Clock::now();
            const auto wait = due > now
                                  ? std::chrono::duration_cast<std::chrono::milliseconds>(due - now)
                                  : std::chrono::milliseconds(0);
            QTimer::singleShot(wait, g_dispatcher, FlushHandedOver);
        },
        false);
}

// Under the lock: marks a flush planned and says whether this caller must plan it.
bool NeedsFlushPlan(HandedOver& pending) {
    const bool plan = !pending.flushPlanned;
    pending.flushPlanned = true;
    return plan;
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
    HandedOver& pending = Pending();
    std::lock_guard pendingLock(pending.mutex);
    pending.readyTexts.clear();
    pending.readyPositions.clear();
    pending.openTexts.clear();
    pending.flushPlanned = false;
}

void EndInterfaceThreadCalls() {
    RefuseInterfaceThreadCalls();
    std::lock_guard lock(g_postMutex);
    delete g_dispatcher;
    g_dispatcher = nullptr;
}

void RefuseInterfaceThreadCalls() {
    {
        std::lock_guard lock(g_postMutex);
        g_ended = true;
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

namespace {

bool PostTask(std::function<void()> task, bool afterTexts) {
    std::lock_guard lock(g_postMutex);
    if (g_ended.load() || g_dispatcher == nullptr) {
        return false;
    }
    TaskEvent* event = nullptr;
    {
        std::lock_guard taskLock(g_taskMutex);
        event = new TaskEvent(std::move(task), afterTexts);
    }
    QCoreApplication::postEvent(g_dispatcher, event);
    return true;
}

}  // namespace

bool Post(std::function<void()> task) {
    const bool fromOtherThread = !OnInterfaceThread();
    if (fromOtherThread) {
        CloseOwnBatch();
    }
    return PostTask(std::move(task), fromOtherThread);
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
    const ControlKey key{dialog, controlId};
    HandedOver& pending = Pending();
    bool plan = false;
    {
        std::lock_guard lock(pending.mutex);
        const auto me = std::this_thread::get_id();
        if (!pending.openTexts.empty() &&
            (pending.openThread != me || pending.openTexts.count(key) != 0)) {
            CloseBatch(pending);
        }
        if (pending.openTexts.empty()) {
            pending.openThread = me;
            pending.openSince = Clock::now();
        }
        pending.openTexts[key] = text;
        plan = NeedsFlushPlan(pending);
    }
    if (plan) {
        PlanFlush();
    }
}

void HandOverPosition(HWND bar, int position) {
    CloseOwnBatch();
    HandedOver& pending = Pending();
    bool plan = false;
    {
        std::lock_guard lock(pending.mutex);
        pending.readyPositions[bar] = position;
        plan = NeedsFlushPlan(pending);
    }
    if (plan) {
        PlanFlush();
    }
}

}  // namespace win::detail
