// The check before Qt starts: which settings of the environment leave no display, and what an X
// display that is missing, silent, refusing or answering comes out as. The X servers here are
// sockets of the test's own in the abstract name space, where xcb looks first.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/display_check.h"
#include "platform/kernel/file_descriptor.h"

namespace {

using namespace std::chrono_literals;

// A socket at the abstract name of an X display number that nobody uses, held for the test's
// length so that no test running beside it takes the number.
struct FakeDisplay {
    win::FileDescriptor socket;
    std::string strName;  // ":<number>"
};

// Listening, or only bound: a connection is then refused, as where nothing listens.
FakeDisplay ListenAtFreeDisplay(bool listening = true) {
    for (int number = 4700; number < 4790; ++number) {
        win::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        path.copy(address.sun_path + 1, path.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (access(path.c_str(), F_OK) != 0 &&
            bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            (!listening || listen(fd.Get(), 4) == 0)) {
            return {std::move(fd), ":" + std::to_string(number)};
        }
    }
    ADD_FAILURE() << "no free display number";
    return {win::FileDescriptor(), ""};
}

void Put16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The server's first reply, little-endian as the client's byte order asks: a refusal with its
// reason, or an acceptance with one screen and nothing else.
std::vector<std::uint8_t> SetupReply(bool accept, const std::string& reason) {
    std::vector<std::uint8_t> reply;
    reply.push_back(accept ? 1 : 0);
    reply.push_back(static_cast<std::uint8_t>(accept ? 0 : reason.size()));
    Put16(reply, 11);
    Put16(reply, 0);
    std::vector<std::uint8_t> body;
    if (accept) {
        body.resize(32 + 40, 0);
        body[8] = 0xff;  // resource_id_mask 0x001fffff
        body[9] = 0xff;
        body[10] = 0x1f;
        body[18] = 0xff;  // maximum_request_length
        body[20] = 1;     // one screen
    } else {
        body.assign(reason.begin(), reason.end());
        body.resize((body.size() + 3) / 4 * 4, 0);
    }
    Put16(reply, static_cast<std::uint16_t>(body.size() / 4));
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

bool ReadExactly(int fd, std::uint8_t* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t got = read(fd, bytes + done, size - done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Answers one connection with the reply once the client's request is whole (xcb reads the
// reply only after its request went out), then waits for the client to go.
std::thread Serve(int listening, std::vector<std::uint8_t> reply) {
    return std::thread([listening, reply = std::move(reply)] {
        const win::FileDescriptor client(accept(listening, nullptr, nullptr));
        std::uint8_t request[12];
        if (!client.IsOpen() || !ReadExactly(client.Get(), request, sizeof request)) {
            return;
        }
        const auto padded = [](std::size_t n) { return (n + 3) / 4 * 4; };
        std::vector<std::uint8_t> authorisation(padded(request[6] | (request[7] << 8)) +
                                                padded(request[8] | (request[9] << 8)));
        if (!ReadExactly(client.Get(), authorisation.data(), authorisation.size()) ||
            write(client.Get(), reply.data(), reply.size()) < 0) {
            return;
        }
        char buffer[256];
        while (read(client.Get(), buffer, sizeof buffer) > 0) {
        }
    });
}

std::optional<std::string> ProblemOfX(const std::string& display) {
    return win::FindDisplayProblem({"", display, "", false}, 2000ms);
}

struct SettingCase {
    const char* what;
    win::DisplaySetting setting;
    std::vector<std::string> words;  // all in the problem; none: no problem
};

TEST(DisplayCheckTest, SettingsWithoutAnXDisplay) {
    const std::vector<SettingCase> cases = {
        {"nothing set", {"", "", "", false}, {"no display", "DISPLAY", "WAYLAND_DISPLAY"}},
        {"nothing set, X only", {"", "", "", true}, {"no display"}},
        {"Wayland, X only", {"", "", "wayland-7", true}, {"wayland-7", "XWayland"}},
        {"Wayland, X asked for", {"xcb", "", "wayland-7", false}, {"wayland-7", "XWayland"}},
        {"Wayland, which Qt may take", {"", "", "wayland-7", false}, {}},
        {"the offscreen platform", {"offscreen", "", "", true}, {}},
        {"Qt's Wayland platform", {"wayland", "", "", false}, {}},
        {"a name that is no display", {"", "nowhere", "", false}, {"'nowhere'", "no X display"}},
    };
    for (const SettingCase& c : cases) {
        const std::optional<std::string> problem = win::FindDisplayProblem(c.setting, 2000ms);
        if (c.words.empty()) {
            EXPECT_FALSE(problem) << c.what << ": " << problem.value_or("");
            continue;
        }
        ASSERT_TRUE(problem) << c.what;
        for (const std::string& word : c.words) {
            EXPECT_NE(problem->find(word), std::string::npos) << c.what << ": " << *problem;
        }
    }
}

TEST(DisplayCheckTest, AnXDisplayWhereNothingListens) {
    const FakeDisplay reserved = ListenAtFreeDisplay(false);
    const std::string& display = reserved.strName;
    const std::optional<std::string> problem = ProblemOfX(display);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "the X display " + display +
                            " (DISPLAY) cannot be reached: no X server answers there");
}

TEST(DisplayCheckTest, AnXDisplayThatNeverAnswers) {
    const FakeDisplay fake = ListenAtFreeDisplay();
    const std::optional<std::string> problem =
        win::FindDisplayProblem({"", fake.strName, "", false}, 300ms);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "the X display " + fake.strName +
                            " (DISPLAY) does not answer: nothing came back in 300 ms");
}

TEST(DisplayCheckTest, AnXDisplayThatRefusesGivesItsReason) {
    const FakeDisplay fake = ListenAtFreeDisplay();
    std::thread server = Serve(fake.socket.Get(), SetupReply(false, "No protocol specified"));
    const std::optional<std::string> problem = ProblemOfX(fake.strName);
    server.join();
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "the X display " + fake.strName +
                            " (DISPLAY) refused the connection: No protocol specified");
}

TEST(DisplayCheckTest, AnXDisplayThatAcceptsIsNoProblem) {
    const FakeDisplay fake = ListenAtFreeDisplay();
    std::thread server = Serve(fake.socket.Get(), SetupReply(true, ""));
    EXPECT_EQ(ProblemOfX(fake.strName), std::nullopt);
    server.join();
    // Its screen 0 is the only one.
    std::thread again = Serve(fake.socket.Get(), SetupReply(true, ""));
    const std::optional<std::string> problem = ProblemOfX(fake.strName + ".1");
    again.join();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("has no such screen"), std::string::npos) << *problem;
}

TEST(DisplayCheckTest, TheRefusalIsOneLineWithTheProgramsName) {
    testing::internal::CaptureStderr();
    const int status =
        win::RefuseToStart("Setup", "the X display :9 does not answer", {"", ":9", "", false});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setup: the X display :9 does not answer\n");
    EXPECT_EQ(status, win::kNoDisplayStatus);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, 1);
}

}  // namespace
