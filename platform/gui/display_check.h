#pragma once
// Whether the program can show its windows at all, checked before Qt starts, which would end
// the program by abort() with a message that does not say what is wrong. No Qt here.
#include <chrono>
#include <optional>
#include <string>

namespace win {

struct DisplaySetting {
    std::string strPlatform;        // QT_QPA_PLATFORM
    std::string strDisplay;         // DISPLAY
    std::string strWaylandDisplay;  // WAYLAND_DISPLAY
    bool bOnlyX = false;            // the program has no window platform but X's
};

// The setting of this process's environment.
DisplaySetting DisplaySettingOfEnvironment(bool onlyX);

// Why no window can be shown, in words that name the display; nullopt when the X display
// answered, or when the platform is another than X's, which Qt judges itself. An X display that
// does not answer within `patience` counts as one that does not answer.
std::optional<std::string> FindDisplayProblem(const DisplaySetting& setting,
                                              std::chrono::milliseconds patience);

// The exit status of a program that cannot show its windows: neither of its own ends (0 and 1)
// nor a signal's.
inline constexpr int kNoDisplayStatus = 2;

// Says why the program cannot start: "<program>: <problem>" on stderr and, without a terminal
// where a Wayland desktop exists, also in a small window of the desktop's own (zenity, kdialog or
// notify-send, where one is installed). Returns kNoDisplayStatus.
int RefuseToStart(const std::string& program, const std::string& problem,
                  const DisplaySetting& setting);

}  // namespace win
