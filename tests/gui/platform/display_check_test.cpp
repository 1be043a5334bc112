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

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    Put16(bytes, static_cast<std::uint16_t>(value));
    Put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// The server's first reply, little-endian as the client's byte order asks: a refusal with its
// reason, or an acceptance with one screen of one depth and visual and nothing else.
std::vector<std::uint8_t> SetupReply(bool accept, const std::string& reason) {
    std::vector<std::uint8_t> reply;
    reply.push_back(accept ? 1 : 0);
    reply.push_back(static_cast<std::uint8_t>(accept ? 0 : reason.size()));
    Put16(reply, 11);
    Put16(reply, 0);
    std::vector<std::uint8_t> body;
    if (accept) {
        body.resize(32, 0);
        body[8] = 0xff;  // resource_id_mask 0x001fffff
        body[9] = 0xff;
        body[10] = 0x1f;
        body[18] = 0xff;  // maximum_request_length
        body[20] = 1;     // one screen
        std::vector<std::uint8_t> screen(40, 0);
        screen[20] = 0x00;  // 1024 x 768
        screen[21] = 0x04;
        screen[22] = 0x00;
        screen[23] = 0x03;
        screen[32] = 0x21;  // root visual 0x21
        screen[38] = 24;    // root depth
        screen[39] = 1;     // one depth
        body.insert(body.end(), screen.begin(), screen.end());
        const std::vector<std::uint8_t> depth = {24, 0, 1, 0, 0, 0, 0, 0};  // one visual
        body.insert(body.end(), depth.begin(), depth.end());
        std::vector<std::uint8_t> visual;
        Put32(visual, 0x21);
        visual.resize(24, 0);
        visual[4] = 4;  // TrueColor
        visual[5] = 8;
        body.insert(body.end(), visual.begin(), visual.end());
    } else {
        body.assign(reason.begin(), reason.end());
        body.resize((body.size() + 3) / 4 * 4, 0);
    }
    Put16(reply, static_cast<std::uint16_t>(body.size() / 4));
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

// "Success" followed by what no X server sends: the length says so many bytes, and they are
// filler.
std::vector<std::uint8_t> SuccessWithFiller(std::uint8_t filler, std::size_t size) {
    std::vector<std::uint8_t> reply = {1, 0, 11, 0, 0, 0};
    Put16(reply, static_cast<std::uint16_t>(size / 4));
    reply.resize(reply.size() + size, filler);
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
// reply only after its request went out), then, when it answers requests, every request with
// a reply of its sequence number, until the client goes.
std::thread Serve(int listening, std::vector<std::uint8_t> reply, bool answerRequests = true) {
    return std::thread([listening, reply = std::move(reply), answerRequests] {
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
        std::uint16_t sequence = 0;
        std::uint8_t header[4];
        while (ReadExactly(client.Get(), header, sizeof header)) {
            std::vector<std::uint8_t> rest(4 * std::size_t(header[2] | (header[3] << 8)) - 4);
            if (!ReadExactly(client.Get(), rest.data(), rest.size())) {
                return;
            }
            ++sequence;
            std::vector<std::uint8_t> answer(32, 0);
            answer[0] = 1;
            answer[2] = static_cast<std::uint8_t>(sequence);
            answer[3] = static_cast<std::uint8_t>(sequence >> 8);
            if (answerRequests && write(client.Get(), answer.data(), answer.size()) < 0) {
                return;
            }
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

// Peers that say "success" but are no X server: Qt would abort on them.
TEST(DisplayCheckTest, APeerThatIsNoXServerIsAProblem) {
    struct PeerCase {
        const char* what;
        std::vector<std::uint8_t> reply;
        bool bAnswers;
        std::string words;
    };
    const std::string notX = " (DISPLAY) answered, but not as an X server does: its setup reply ";
    std::vector<std::uint8_t> oneBlankScreen = SuccessWithFiller(0, 400);
    oneBlankScreen[8 + 20] = 1;
    const std::vector<PeerCase> cases = {
        {"zero filler", SuccessWithFiller(0, 400), true, " (DISPLAY) has no such screen"},
        {"0xff filler", SuccessWithFiller(0xff, 400), true, notX + "is cut short"},
        {"0x01 filler", SuccessWithFiller(1, 72), true, notX + "is cut short"},
        {"one blank screen", oneBlankScreen, true,
         notX + "names a root visual that its screen lacks"},
        {"a whole setup, no answer to a request", SetupReply(true, ""), false,
         " (DISPLAY) does not answer: nothing came back in 1000 ms"},
    };
    for (const PeerCase& c : cases) {
        const FakeDisplay fake = ListenAtFreeDisplay();
        std::thread server = Serve(fake.socket.Get(), c.reply, c.bAnswers);
        const std::optional<std::string> problem =
            win::FindDisplayProblem({"", fake.strName, "", false}, 1000ms);
        shutdown(fake.socket.Get(), SHUT_RDWR);  // an accept still waiting gives up
        server.join();
        EXPECT_EQ(problem, "the X display " + fake.strName + c.words) << c.what;
    }
}

// A server's reason and the display's name come from outside: no byte of them reaches the
// terminal as a control.
TEST(DisplayCheckTest, ControlCharactersOfTheRefusalAreEscaped) {
    const FakeDisplay fake = ListenAtFreeDisplay();
    std::thread server = Serve(fake.socket.Get(), SetupReply(false, "go\x1b]0;owned\x07 away"));
    const std::optional<std::string> problem = ProblemOfX(fake.strName);
    server.join();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("refused the connection: go\\x1b]0;owned\\x07 away"), std::string::npos)
        << *problem;
    testing::internal::CaptureStderr();
    win::RefuseToStart("Setup", "DISPLAY is ':9\n\x1b[2J'", {"", ":9", "", false});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setup: DISPLAY is ':9\\x0a\\x1b[2J'\n");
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
