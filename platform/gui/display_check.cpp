#include "platform/gui/display_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/terminal_text.h"

extern char** environ;

namespace win {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// What an X display said to a connection with this process's authorisation.
struct XAnswer {
    int nError = 0;         // xcb's connection error, 0 when the display accepted
    bool bSilent = false;   // nothing came back in time
    std::string strReason;  // the display's own words when it refused
};

// Reads the pipe until the child closes it or the deadline passes; false on the deadline.
bool ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline, std::string& text) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char buffer[512];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The child's status for a peer that accepted the connection but not as an X server does.
constexpr int kNotAnXServer = 64;

// A field of the setup reply at offset, where the reply holds it whole; in the client's own byte
// order, which the server answers in.
template <typename T>
bool Field(const std::uint8_t* bytes, std::size_t size, std::size_t offset, T& value) {
    if (offset > size || size - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(&value, bytes + offset, sizeof(T));
    return true;
}

// Why the accepted connection's setup reply is not one a client can draw with: every list within
// the reply's own length, a screen, and its root visual among its depths. Empty when it is.
std::string SetupReplyProblem(const std::uint8_t* bytes, std::size_t size) {
    std::uint16_t vendorLength = 0;
    std::uint8_t screens = 0;
    std::uint8_t formats = 0;
    if (!Field(bytes, size, 24, vendorLength) || !Field(bytes, size, 28, screens) ||
        !Field(bytes, size, 29, formats)) {
        return "its setup reply is cut short";
    }
    if (screens == 0) {
        return "its setup reply lists no screen";
    }
    std::size_t at = 40 + (std::size_t(vendorLength) + 3) / 4 * 4 + 8 * std::size_t(formats);
    for (int screen = 0; screen < screens; ++screen) {
        std::uint32_t rootVisual = 0;
        std::uint8_t rootDepth = 0;
        std::uint8_t depths = 0;
        if (!Field(bytes, size, at + 32, rootVisual) || !Field(bytes, size, at + 38, rootDepth) ||
            !Field(bytes, size, at + 39, depths)) {
            return "its setup reply is cut short";
        }
        at += 40;
        bool rootVisualFound = false;
        for (int depth = 0; depth < depths; ++depth) {
            std::uint8_t bits = 0;
            std::uint16_t visuals = 0;
            if (!Field(bytes, size, at, bits) || !Field(bytes, size, at + 2, visuals)) {
                return "its setup reply is cut short";
            }
            at += 8;
            for (int visual = 0; visual < visuals; ++visual, at += 24) {
                std::uint32_t id = 0;
                if (!Field(bytes, size, at, id)) {
                    return "its setup reply is cut short";
                }
                rootVisualFound = rootVisualFound || (bits == rootDepth && id == rootVisual);
            }
        }
        if (!rootVisualFound) {
            return "its setup reply names a root visual that its screen lacks";
        }
    }
    return at <= size ? "" : "its setup reply is cut short";
}

// In the child: whether the accepted connection is an X server's, by its whole setup reply and
// one round trip (a peer that only says "success" answers no request).
int JudgeAcceptedConnection(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const std::size_t size = 8 + 4 * std::size_t(setup->length);
    const std::string problem =
        SetupReplyProblem(reinterpret_cast<const std::uint8_t*>(setup), size);
    if (!problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        return kNotAnXServer;
    }
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (reply == nullptr) {
        std::fputs("it answers no request", stderr);
        return kNotAnXServer;
    }
    std::free(reply);
    return 0;
}

// The child's exit status for a screen that accepted but cannot be painted on.
constexpr int kUnpaintableScreen = 100;

// Why Qt's raster painting cannot draw on the screen's root visual, or empty: its images need
// true colour of 15 bits or more, and on fewer (an 8-bit PseudoColor screen) every paint fails
// and the windows stay blank.
std::string UnpaintableScreen(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skip = 0; skip < screenNumber && screens.rem > 0; ++skip) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return {};
    }
    const xcb_screen_t& screen = *screens.data;
    std::optional<std::uint8_t> visualClass;
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual) {
                visualClass = visuals.data->_class;
            }
        }
    }
    // A screen that does not describe its root visual is left to Qt.
    if (!visualClass || ((*visualClass == XCB_VISUAL_CLASS_TRUE_COLOR ||
                          *visualClass == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                         screen.root_depth >= 15)) {
        return {};
    }
    static constexpr const char* kClassNames[] = {"StaticGray",  "GrayScale", "StaticColor",
                                                  "PseudoColor", "TrueColor", "DirectColor"};
    const char* className =
        *visualClass < std::size(kClassNames) ? kClassNames[*visualClass] : "another class";
    return "shows " + std::to_string(screen.root_depth) + "-bit colour (" + className +
           "), on which the program cannot draw: it needs a true-colour screen of 15 bits or more";
}

// Connects in a child process, since a display that never answers would hold xcb's connect for
// ever; xcb writes a refusal's reason to stderr, which the child's pipe brings back.
XAnswer AskXDisplay(const std::string& display, std::chrono::milliseconds patience) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return {};  // nothing to ask with: Qt will tell
    }
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    const pid_t child = fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        dup2(writeEnd.Get(), STDERR_FILENO);
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
        const int error = xcb_connection_has_error(connection);
        if (error != 0) {
            _exit(error);
        }
        const int judged = JudgeAcceptedConnection(connection);
        if (judged != 0) {
            _exit(judged);
        }
        const std::string unpaintable = UnpaintableScreen(connection, screen);
        if (!unpaintable.empty()) {
            (void)!write(STDERR_FILENO, unpaintable.data(), unpaintable.size());
            _exit(kUnpaintableScreen);
        }
        _exit(0);
    }
    writeEnd = FileDescriptor();
    XAnswer answer;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    if (!ReadUntilClosed(readEnd.Get(), deadline, answer.strReason)) {
        kill(child, SIGKILL);
        answer.bSilent = true;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!answer.bSilent) {
        answer.nError = WIFEXITED(status) ? WEXITSTATUS(status) : XCB_CONN_ERROR;
    }
    while (!answer.strReason.empty() &&
           (answer.strReason.back() == '\n' || answer.strReason.back() == '\r')) {
        answer.strReason.pop_back();
    }
    return answer;
}

std::optional<std::string> DescribeXAnswer(const std::string& display, const XAnswer& answer,
                                           std::chrono::milliseconds patience) {
    const std::string named = "the X display " + display + " (DISPLAY)";
    if (answer.bSilent) {
        return named + " does not answer: nothing came back in " +
               std::to_string(patience.count()) + " ms";
    }
    switch (answer.nError) {
        case 0:
            return std::nullopt;
        case kNotAnXServer:
            return named +
                   " answered, but not as an X server does: " + TerminalText(answer.strReason);
        case XCB_CONN_ERROR:
            if (!answer.strReason.empty()) {
                return named + " refused the connection: " + TerminalText(answer.strReason);
            }
            return named + " cannot be reached: no X server answers there";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "DISPLAY is '" + display + "', which names no X display";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return named + " has no such screen";
        case kUnpaintableScreen:
            return named + " " + answer.strReason;
        default:
            return std::nullopt;  // nothing this check knows: Qt will tell
    }
}

// A desktop's own dialog program, for a reader who started the program without a terminal.
void ShowInDesktopWindow(const std::string& title, const std::string& text) {
    const std::vector<std::vector<std::string>> programs = {
        {"zenity", "--error", "--no-markup", "--title=" + title, "--text=" + text},
        {"kdialog", "--title", title, "--error", text},
        {"notify-send", title, text},
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (const std::vector<std::string>& words : programs) {
        std::vector<char*> argv;
        for (const std::string& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            continue;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program that ran but could not show itself gives way to the next one.
        if (WIFEXITED(status) && WEXITSTATUS(status) <= 1) {
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

DisplaySetting DisplaySettingOfEnvironment(bool onlyX) {
    return {Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"), Environment("WAYLAND_DISPLAY"),
            onlyX};
}

std::optional<std::string> FindDisplayProblem(const DisplaySetting& setting,
                                              std::chrono::milliseconds patience) {
    const bool xAsked = setting.strPlatform.starts_with("xcb");
    if (!setting.strPlatform.empty() && !xAsked) {
        return std::nullopt;
    }
    if (setting.strDisplay.empty()) {
        if (setting.strWaylandDisplay.empty()) {
            return "there is no display to show its windows on: neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set";
        }
        if (!setting.bOnlyX && !xAsked) {
            return std::nullopt;  // Qt's Wayland platform takes it
        }
        return "the Wayland display " + setting.strWaylandDisplay +
               " (WAYLAND_DISPLAY) offers no X display beside it (DISPLAY is not set: XWayland "
               "is off), and the program shows its windows on X only";
    }
    return DescribeXAnswer(setting.strDisplay, AskXDisplay(setting.strDisplay, patience), patience);
}

int RefuseToStart(const std::string& program, const std::string& problem,
                  const DisplaySetting& setting) {
    // The problem quotes the environment and the server, which may hold control characters.
    const std::string line = program + ": " + TerminalText(problem) + "\n";
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (isatty(STDERR_FILENO) == 0 && !setting.strWaylandDisplay.empty()) {
        ShowInDesktopWindow(program + " cannot start", problem);
    }
    return kNoDisplayStatus;
}

}  // namespace win
