// The robot's run, its waits and its looks.
#include "platform/testing/robot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/gui/app.h"
#include "platform/gui/detail/message_box.h"
#include "platform/gui/detail/modal_loop.h"
#include "platform/kernel/codepage.h"
#include "platform/testing/robot_internal.h"

namespace win::testing {
namespace internal {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Shared by the thread that calls Run, the robot's thread and the watchdog. The mutex guards the
// other fields; changed is notified after a box is recorded and after the program ends. log and
// boxes grow together, so one index serves both.
struct RunState {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<MessageBoxRecord> log;
    std::vector<HWND> boxes;  // the window of each log entry
    std::size_t nextBox = 0;  // the next entry WaitForMessageBox returns
    // The entry last returned by WaitForMessageBox; AnswerMessageBox empties it, so one wait
    // allows one answer.
    std::optional<std::size_t> waitedBox;
    bool programEnded = false;
};

RunState& State() {
    static RunState state;
    return state;
}

// The observer that Run installs. The record is built before the lock is taken, so the mutex is
// held only for the two appends that keep log and boxes in step.
void RecordMessageBox(const win::detail::MessageBoxShown& shown) {
    MessageBoxRecord record{
        shown.caption,          shown.text, win::DisplayText(shown.text), shown.type,
        shown.owner != nullptr, 0};
    if (auto owner = win::detail::FindWindowRecord(shown.owner);
        owner && owner->kind == win::detail::WindowKind::Dialog) {
        record.ownerTemplate = owner->templateId;
    }
    RunState& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.log.push_back(record);
        state.boxes.push_back(shown.box);
    }
    state.changed.notify_all();
}

// Ends the program however far it got: every window goes, and the loop with them.
void EndProgram() {
    // Queued, not awaited: an interface thread that hangs must not hang the robot too.
    win::detail::Post([] {
        const std::vector<HWND> windows = win::detail::TopLevelWindows();
        // Walks a copy of the list from its end, so destroying a window cannot upset the
        // iteration.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            win::DestroyWindow(*it);
        }
        win::detail::EndProgramLoop();
    });
}

bool ProgramEnded() {
    std::lock_guard lock(State().mutex);
    return State().programEnded;
}

// Ends the program until it has ended, in case a later step opens yet another window.
void EndProgramUntilEnded() {
    while (!ProgramEnded()) {
        EndProgram();
        // Waits up to 50 ms for Run to report the end before posting again. The predicate keeps a
        // wake-up for a new message box from passing as the end.
        std::unique_lock lock(State().mutex);
        State().changed.wait_for(lock, std::chrono::milliseconds(50),
                                 [] { return State().programEnded; });
    }
}

std::string ProgramPath() {
    char path[4096] = {};
    // readlink writes no terminating zero, so the string is built from the returned length; -1 or
    // 0 falls back to "robot".
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "robot";
}

// Tests the condition before the clock, so it runs at least once even with a limit of 0. With 12
// ms and a quick condition the tests come at about 0, 5, 10 and 15 ms, the last one past the
// deadline. A condition that blocks is not interrupted.
template <class Condition>
bool Poll(int timeoutMs, Condition condition) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

// Records the failure before throwing, so Run's handler for RobotFailure has nothing left to
// report. Callers rely on it not returning: Window dereferences its pointer right after the check.
void Fail(const std::string& message) {
    ADD_FAILURE() << "robot: " << message;
    throw RobotFailure(message);
}

// A false result from Call means that the look did not get its answer because the program is over,
// which fails the scenario.
void Look(const std::function<void()>& look, const std::string& what) {
    if (!win::detail::Call(look)) {
        Fail(what + ": the program has ended");
    }
}

// Returns once the action is queued, before it has run. An action that opens a modal window may
// not finish until that window closes, so waiting for it here would keep the scenario from ever
// answering the window.
void Act(std::function<void()> action) {
    if (!win::detail::Post(std::move(action))) {
        Fail("the program has ended before the action");
    }
}

// To be called inside a look, on the interface thread: the reference points into a live window,
// which the program may destroy once the look is over.
WindowImpl& Window(HWND window, const std::string& what) {
    WindowImpl* impl = win::detail::WindowImplOf(window);
    if (impl == nullptr) {
        Fail(what + ": the window is gone; on screen: " + DescribeScreen());
    }
    return *impl;
}

WindowImpl& Control(HWND dialog, int controlId, const std::string& what) {
    // Checked first, so that a closed dialog is reported as gone and not as lacking the control.
    Window(dialog, what);
    WindowImpl* impl = win::detail::WindowImplOf(win::detail::FindControl(dialog, controlId));
    if (impl == nullptr) {
        Fail(what + ": " + Describe(dialog) + " has no control " + std::to_string(controlId));
    }
    return *impl;
}

// Used while failure messages are put together, so a missing window gives a text and not another
// Fail. A hidden dialog of template 130 with the caption Setup reads: dialog 130 "Setup" (hidden).
std::string Describe(HWND window) {
    auto record = win::detail::FindWindowRecord(window);
    WindowImpl* impl = win::detail::WindowImplOf(window);
    if (!record || impl == nullptr) {
        return "a window that is gone";
    }
    std::ostringstream out;
    switch (record->kind) {
        case win::detail::WindowKind::Dialog:
            out << "dialog " << record->templateId;
            break;
        case win::detail::WindowKind::MessageBox:
            out << "message box";
            break;
        case win::detail::WindowKind::FileDialog:
            out << "file dialog";
            break;
        default:
            out << "window";
            break;
    }
    out << " \"" << impl->m_strText << "\"" << (impl->IsVisible() ? "" : " (hidden)")
        << (impl->IsEnabled() ? "" : " (disabled)");
    return out.str();
}

std::string DescribeScreen() {
    std::string screen;
    for (HWND window : win::detail::TopLevelWindows()) {
        screen += (screen.empty() ? "" : ", ") + Describe(window);
    }
    return screen.empty() ? "no window" : screen;
}

}  // namespace internal

using namespace internal;

// Uses three threads: the caller's runs the program, one runs the scenario and one watches the
// time. The state is reset before the other two start, and they are joined after the program
// returns. The state is static, so runs must follow one another and not overlap.
int Robot::Run(const Resources& resources, const std::function<void(Robot&)>& scenario,
               int timeoutMs) {
    RunState& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.log.clear();
        state.boxes.clear();
        state.nextBox = 0;
        state.waitedBox.reset();
        state.programEnded = false;
    }
    win::detail::SetMessageBoxObserver(RecordMessageBox);
    // Static, so the argument array and its text stay valid after Run returns, for whatever still
    // points to them.
    static std::string program = ProgramPath();
    static char* argv[] = {program.data(), nullptr};
    int argc = 1;

    // The wait at the start also stops on ProgramEnded; otherwise a program that returns at once
    // could leave this thread waiting for ever and Run stuck in join.
    std::thread robotThread([&] {
        // An earlier run in this process has left its end behind: wait for this run's start.
        while (!(win::detail::InterfaceThreadStarted() && !win::detail::InterfaceCallsEnded()) &&
               !ProgramEnded()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Robot robot;
        // An exception that leaves a thread's function ends the whole process through
        // std::terminate, so a scenario's failure has to stop here for the program to be closed in
        // order.
        try {
            scenario(robot);
        } catch (const RobotFailure&) {
            // already recorded
        } catch (const std::exception& error) {
            ADD_FAILURE() << "robot: the scenario threw: " << error.what();
        }
        // After a good scenario the program gets up to timeoutMs to end by itself. After a failure
        // it is closed at once. HasFailure covers the whole current test, so a failure from before
        // this run also skips the wait.
        if (!::testing::Test::HasFailure()) {
            std::unique_lock lock(state.mutex);
            if (!state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return state.programEnded; })) {
                ADD_FAILURE() << "robot: the scenario is over but the program still runs";
            }
        }
        EndProgramUntilEnded();
    });
    // Counts its limit from the start of the run, on its own thread, because the robot's thread
    // may itself be stuck in a look that the interface thread does not answer.
    std::thread watchdog([&] {
        std::unique_lock lock(state.mutex);
        if (!state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return state.programEnded; })) {
            // ProgramEnded locks the same mutex, which is not recursive, and Run needs it to
            // report the end.
            lock.unlock();
            ADD_FAILURE() << "robot: the run took longer than " << timeoutMs << " ms";
            // For five seconds the program is asked to end about every 50 ms. If it still runs
            // then, Run can never return from AfxWinMain, so the process has to go.
            const auto giveUp = Clock::now() + std::chrono::seconds(5);
            while (!ProgramEnded() && Clock::now() < giveUp) {
                EndProgram();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!ProgramEnded()) {
                std::fprintf(stderr, "robot: the interface thread does not answer; giving up\n");
                // Leaves without running destructors or exit handlers, which could block on what
                // the hung thread holds.
                std::_Exit(97);
            }
        }
    });

    const int status = win::AfxWinMain(argc, argv, resources);
    {
        std::lock_guard lock(state.mutex);
        // Set under the mutex, so that no waiter can find the flag false and then miss the
        // notification before it sleeps.
        state.programEnded = true;
    }
    state.changed.notify_all();
    // Both threads hold references to Run's locals and parameters, so they must finish before Run
    // returns.
    robotThread.join();
    watchdog.join();
    win::detail::SetMessageBoxObserver(nullptr);
    return status;
}

// Each poll is one look that takes the first match in the order of TopLevelWindows. A dialog that
// exists but is still hidden does not count, so the wait goes on until it is shown.
HWND Robot::WaitForDialog(UINT templateId, int timeoutMs) {
    HWND found = nullptr;
    const bool shown = Poll(timeoutMs, [&] {
        found = LookFor<HWND>("waiting for dialog " + std::to_string(templateId), [&]() -> HWND {
            for (HWND window : win::detail::TopLevelWindows()) {
                auto record = win::detail::FindWindowRecord(window);
                if (record->kind == win::detail::WindowKind::Dialog &&
                    record->templateId == templateId && record->impl->IsVisible()) {
                    return window;
                }
            }
            return nullptr;
        });
        return found != nullptr;
    });
    if (!shown) {
        Fail("dialog " + std::to_string(templateId) + " did not come within " +
             std::to_string(timeoutMs) +
             " ms; on screen: " + LookFor<std::string>("describing the screen", DescribeScreen));
    }
    return found;
}

// Takes a window of whatever kind, message boxes included. The caption must equal m_strText
// exactly, in case and in length.
HWND Robot::WaitForCaption(const std::string& caption, int timeoutMs) {
    HWND found = nullptr;
    const bool shown = Poll(timeoutMs, [&] {
        found = LookFor<HWND>("waiting for \"" + caption + "\"", [&]() -> HWND {
            for (HWND window : win::detail::TopLevelWindows()) {
                WindowImpl* impl = win::detail::WindowImplOf(window);
                if (impl != nullptr && impl->IsVisible() && impl->m_strText == caption) {
                    return window;
                }
            }
            return nullptr;
        });
        return found != nullptr;
    });
    if (!shown) {
        Fail("no window \"" + caption + "\" within " + std::to_string(timeoutMs) +
             " ms; on screen: " + LookFor<std::string>("describing the screen", DescribeScreen));
    }
    return found;
}

void Robot::WaitForDialogGone(UINT templateId, int timeoutMs) {
    // Visibility is not tested, unlike in WaitForDialog: a hidden dialog is still present, and the
    // wait lasts until its record is gone from the list.
    const auto present = [templateId] {
        for (HWND window : win::detail::TopLevelWindows()) {
            auto record = win::detail::FindWindowRecord(window);
            if (record && record->kind == win::detail::WindowKind::Dialog &&
                record->templateId == templateId) {
                return true;
            }
        }
        return false;
    };
    const bool gone = Poll(timeoutMs, [&] {
        // Calls directly and not through Look, which would turn the program's end into a failure.
        bool stillThere = false;
        // Once the program has ended, every dialog is gone.
        return !win::detail::Call([&] { stillThere = present(); }) || !stillThere;
    });
    if (!gone) {
        Fail("dialog " + std::to_string(templateId) + " still there after " +
             std::to_string(timeoutMs) + " ms");
    }
}

// Hands out the log in order, one entry a call, so a box shown before the call is returned at
// once. With two entries and nextBox at 1 it returns the second, and the next call waits for a
// third.
MessageBoxRecord Robot::WaitForMessageBox(int timeoutMs) {
    RunState& state = State();
    std::unique_lock lock(state.mutex);
    // The program's end cuts the wait short, and the second test then tells an end without a new
    // box from a box. One recorded before the end is still returned.
    if (!state.changed.wait_for(
            lock, std::chrono::milliseconds(timeoutMs),
            [&] { return state.log.size() > state.nextBox || state.programEnded; }) ||
        state.log.size() <= state.nextBox) {
        // Must come before the message is built: ProgramEnded locks the same mutex, and the
        // describing look needs an interface thread that is not held up in RecordMessageBox.
        lock.unlock();
        Fail("no message box within " + std::to_string(timeoutMs) + " ms; on screen: " +
             (ProgramEnded() ? std::string("the program has ended")
                             : LookFor<std::string>("describing the screen", DescribeScreen)));
    }
    // A second wait without an answer in between replaces the index, and the earlier box can then
    // no longer be answered through AnswerMessageBox.
    state.waitedBox = state.nextBox++;
    return state.log[*state.waitedBox];
}

void Robot::AnswerMessageBox(int button) {
    HWND box = nullptr;
    {
        std::lock_guard lock(State().mutex);
        if (State().waitedBox) {
            box = State().boxes[*State().waitedBox];
            // Cleared before the box is checked, so a second answer without a new wait fails and
            // cannot press a button twice.
            State().waitedBox.reset();
        }
    }
    if (box == nullptr) {
        Fail("AnswerMessageBox: no message box was waited for");
    }
    // The box may have closed since it was recorded, so its handle is checked on the interface
    // thread before the press is queued.
    const bool open =
        LookFor<bool>("answering a message box", [box] { return win::IsWindow(box); });
    if (!open) {
        Fail("AnswerMessageBox: the message box is no longer open");
    }
    Act([box, button] { win::detail::PressMessageBoxButton(box, button); });
}

// Returns a copy made under the lock, as new boxes may be added while the caller reads. Run clears
// the log when it starts, so earlier runs do not show.
std::vector<MessageBoxRecord> Robot::MessageBoxLog() const {
    std::lock_guard lock(State().mutex);
    return State().log;
}

std::string Robot::Caption(HWND window) const {
    return LookFor<std::string>("Caption", [&] { return Window(window, "Caption").m_strText; });
}

std::string Robot::Text(HWND dialog, int controlId) const {
    return LookFor<std::string>("Text",
                                [&] { return Control(dialog, controlId, "Text").m_strText; });
}

std::string Robot::ShownText(HWND dialog, int controlId) const {
    return LookFor<std::string>("ShownText", [&] {
        return win::DisplayText(Control(dialog, controlId, "ShownText").m_strText);
    });
}

RECT Robot::FrameRect(HWND window) const {
    return LookFor<RECT>("FrameRect", [&] {
        const QRect frame = Window(window, "FrameRect").FrameRect();
        // Adds the size to the origin because QRect::right() and bottom() name the last pixel
        // inside: left 10 and width 100 give 110 here, where right() is 109.
        return RECT{frame.left(), frame.top(), frame.left() + frame.width(),
                    frame.top() + frame.height()};
    });
}

RECT Robot::ClientRect(HWND window) const {
    return LookFor<RECT>("ClientRect", [&] {
        const QWidget* widget = Window(window, "ClientRect").m_pWidget;
        return RECT{0, 0, widget->width(), widget->height()};
    });
}

ControlKind Robot::Kind(HWND dialog, int controlId) const {
    return LookFor<ControlKind>("Kind", [&] {
        QWidget* widget = Control(dialog, controlId, "Kind").m_pWidget;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            return button->isDefault() ? ControlKind::DefaultButton : ControlKind::Button;
        }
        if (qobject_cast<QGroupBox*>(widget) != nullptr) {
            return ControlKind::GroupBox;
        }
        if (qobject_cast<QProgressBar*>(widget) != nullptr) {
            return ControlKind::ProgressBar;
        }
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr) {
            Fail("Kind: control " + std::to_string(controlId) + " is of no known kind");
        }
        // Decided before the text rules below, which the label of an icon need not meet.
        if (!label->pixmap().isNull()) {
            return ControlKind::Icon;
        }
        // The alignment must be exactly these two flags. A QLabel starts out vertically centred,
        // without wrapping and guessing its text format, so a label left at Qt's defaults fails
        // here.
        const bool leftTop = label->alignment() == (Qt::AlignLeft | Qt::AlignTop);
        if (!label->wordWrap() || !leftTop || label->textFormat() != Qt::PlainText) {
            Fail("Kind: label " + std::to_string(controlId) +
                 " is not left-aligned plain text that wraps");
        }
        return ControlKind::Label;
    });
}

Robot::BarPosition Robot::ProgressOf(HWND dialog, int controlId) const {
    return LookFor<BarPosition>("ProgressOf", [&] {
        auto* bar = qobject_cast<QProgressBar*>(Control(dialog, controlId, "ProgressOf").m_pWidget);
        if (bar == nullptr) {
            Fail("ProgressOf: control " + std::to_string(controlId) + " is no progress bar");
        }
        // A QProgressBar that has been reset reports one less than its minimum, so with a range of
        // 0 to 100 the value can be -1.
        return BarPosition{bar->value(), bar->minimum(), bar->maximum()};
    });
}

bool Robot::HasCloseBox(HWND window) const {
    return LookFor<bool>("HasCloseBox", [&] {
        // Reads the flag set on the top widget, not what a window manager really draws.
        return Window(window, "HasCloseBox")
            .TopWidget()
            ->windowFlags()
            .testFlag(Qt::WindowCloseButtonHint);
    });
}

std::vector<int> Robot::ControlIds(HWND dialog) const {
    return LookFor<std::vector<int>>("ControlIds", [&] {
        std::vector<int> ids;
        for (auto& control : WindowImpl::Controls(Window(dialog, "ControlIds"))) {
            ids.push_back(control->Impl()->m_nControlId);
        }
        return ids;
    });
}

bool Robot::IsVisible(HWND dialog, int controlId) const {
    return LookFor<bool>("IsVisible",
                         [&] { return Control(dialog, controlId, "IsVisible").IsVisible(); });
}

bool Robot::IsEnabled(HWND window) const {
    return LookFor<bool>("IsEnabled", [&] { return Window(window, "IsEnabled").IsEnabled(); });
}

bool Robot::HasFocus(HWND dialog, int controlId) const {
    return LookFor<bool>("HasFocus", [&] {
        WindowImpl& control = Control(dialog, controlId, "HasFocus");
        // Asks the control's own window which widget it remembers as focused, so the answer holds
        // even while another window is active.
        return control.m_pWidget && control.m_pWidget->window()->focusWidget() == control.m_pWidget;
    });
}

int Robot::OwnerTemplate(HWND window) const {
    return LookFor<int>("OwnerTemplate", [&] {
        const HWND owner = Window(window, "OwnerTemplate").m_hOwner;
        auto record = win::detail::FindWindowRecord(owner);
        // A null owner and one that is already gone both end here. An owner with a record that is
        // not a dialog, a message box for instance, gives 0 below.
        if (!record) {
            return -1;
        }
        return record->kind == win::detail::WindowKind::Dialog
                   ? static_cast<int>(record->templateId)
                   : 0;
    });
}

// The condition runs on the interface thread at each poll, so it may read widgets directly but
// must not block: the program's loop stands still meanwhile.
void Robot::WaitUntil(const std::function<bool()>& condition, const std::string& what,
                      int timeoutMs) {
    if (!Poll(timeoutMs, [&] { return LookFor<bool>("waiting until " + what, condition); })) {
        Fail("timed out after " + std::to_string(timeoutMs) + " ms waiting until " + what +
             "; on screen: " + LookFor<std::string>("describing the screen", DescribeScreen));
    }
}

// The scenario waits for the action, so it may use the scenario's locals by reference.
void Robot::OnInterfaceThread(const std::function<void()>& action) const {
    Look(action, "OnInterfaceThread");
}

}  // namespace win::testing
