#pragma once
// The robot's own plumbing: looks carried to the interface thread, actions queued there, and
// the failure that ends a scenario.
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/gui/detail/cross_thread.h"
#include "platform/gui/detail/window_impl.h"
#include "platform/testing/robot.h"

class QFileDialog;

namespace win::testing::internal {

// Thrown by a failed expectation of the robot; caught where the scenario runs.
class RobotFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Records the failure in the test and ends the scenario.
[[noreturn]] void Fail(const std::string& message);

// Runs the look on the interface thread and waits for it; fails when the program has ended.
void Look(const std::function<void()>& look, const std::string& what);
template <class Result, class Function>
Result LookFor(const std::string& what, Function&& function) {
    Result result{};
    Look([&] { result = function(); }, what);
    return result;
}
// Queues an action on the interface thread without waiting: an action may open a modal window
// whose loop returns only later.
void Act(std::function<void()> action);

// Interface thread only.
WindowImpl& Window(HWND window, const std::string& what);
WindowImpl& Control(HWND dialog, int controlId, const std::string& what);
// What is on screen, for failure messages.
std::string DescribeScreen();
std::string Describe(HWND window);
// The open file dialog, or nullptr.
QFileDialog* OpenFileDialog(HWND* handle = nullptr);

}  // namespace win::testing::internal
