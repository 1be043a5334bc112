// The backdrop: one row of the gradient per pixel row, row y in blue 255 - (255 * y) / H; the
// title of line 2 in white at 46,46 over its black shadow at 50,50, only when configured.
#include <cstdint>

#include <QIcon>
#include <QWidget>

#include "core/config.h"
#include "core/resource_ids.h"
#include "core/state.h"
#include "platform/gui/detail/window_impl.h"
#include "platform/gui/detail/window_registry.h"
#include "platform/gui/window.h"
#include "ui/backdrop_wnd.h"
#include "ui_run.h"

namespace {

using win::testing::Image;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr int kWidth = 640;
// Rows and columns that the title can touch: it starts at 46,46 and is 28 pixels high.
constexpr int kTitleTop = 40;
constexpr int kTitleBottom = 100;
constexpr int kTitleRight = 400;

std::uint32_t GradientAt(int y, int height) {
    return 0xFF000000u | static_cast<std::uint32_t>(255 - (255 * y) / height);
}

// A second backdrop whose client area is width x height, grabbed and destroyed again. Once it
// is shown, its frame is sized to the client area plus the margins that the platform gives it.
Image RenderBackdrop(Robot& robot, int width, int height) {
    CBackdropWnd* backdrop = nullptr;
    win::HWND window = nullptr;
    robot.OnInterfaceThread([&] {
        backdrop = new CBackdropWnd;  // deletes itself when destroyed
        backdrop->ShowWindow(win::SW_SHOW);
        window = backdrop->GetSafeHwnd();
    });
    robot.OnInterfaceThread([&] {
        win::WINDOWPLACEMENT placement;
        backdrop->GetWindowPlacement(&placement);
        win::RECT client;
        backdrop->GetClientRect(&client);
        win::RECT& frame = placement.rcNormalPosition;
        frame.right = frame.left + width + (frame.right - frame.left - client.right);
        frame.bottom = frame.top + height + (frame.bottom - frame.top - client.bottom);
        backdrop->SetWindowPlacement(&placement);
    });
    // Also painted directly: a client area of height 0 gets no paint event of its own.
    robot.OnInterfaceThread([&] { win::SendMessage(window, win::WM_PAINT, 0, 0); });
    Image image = robot.Grab(window);
    robot.OnInterfaceThread([&] { win::DestroyWindow(window); });
    return image;
}

// Rows that differ from the gradient anywhere; in the title's band, when it may show, only
// right of the title.
int RowsOffTheGradient(const Image& image, bool titleMayShow) {
    int wrongRows = 0;
    for (int y = 0; y < image.height; ++y) {
        const bool inTitleBand = titleMayShow && y >= kTitleTop && y < kTitleBottom;
        for (int x = inTitleBand ? kTitleRight : 0; x < image.width; ++x) {
            if (image.At(x, y) != GradientAt(y, image.height)) {
                ++wrongRows;
                break;
            }
        }
    }
    return wrongRows;
}

struct TitlePixels {
    int white = 0;
    int black = 0;
};

TitlePixels CountTitlePixels(const Image& image) {
    TitlePixels count;
    for (std::uint32_t pixel : image.pixels) {
        count.white += pixel == kWhite;
        count.black += pixel == kBlack;
    }
    return count;
}

struct BackdropCase {
    const char* name;
    bool configured;
};

// Cases are named in the test list by their name alone.
void PrintTo(const BackdropCase& c, std::ostream* os) {
    *os << c.name;
}

class BackdropTest : public UiRunTest, public ::testing::WithParamInterface<BackdropCase> {};

TEST_P(BackdropTest, GradientRowsAndTitleAtEachHeight) {
    const BackdropCase& c = GetParam();
    WriteSettings(SettingsFor(kDefaultDestination));
    if (c.configured) {
        std::vector<std::string> texts = MarkedTexts();
        texts[2] = "Small Machines";
        WriteTexts(texts);
    }
    const int status = Run([&](Robot& robot) {
        AnswerStartupMessages(robot, c.configured ? 0 : 1);
        const win::HWND welcome = robot.WaitForDialog(IDD_WELCOME);

        // The real one: the whole working area.
        win::HWND mainWnd = nullptr;
        robot.OnInterfaceThread([&] { mainWnd = g_hMainWnd; });
        const Image full = robot.Grab(mainWnd);
        EXPECT_GT(full.height, 255);
        EXPECT_EQ(RowsOffTheGradient(full, c.configured), 0) << "full screen";
        robot.Screenshot(mainWnd, std::string("backdrop-") + c.name);

        for (int height : {1, 255, 510}) {
            const Image image = RenderBackdrop(robot, kWidth, height);
            ASSERT_EQ(image.height, height);
            ASSERT_EQ(image.width, kWidth);
            EXPECT_EQ(RowsOffTheGradient(image, c.configured), 0) << "height " << height;
            EXPECT_EQ(image.At(0, 0), 0xFF0000FFu) << "height " << height;
            EXPECT_EQ(image.At(0, height - 1), GradientAt(height - 1, height));
            if (height > 1) {
                EXPECT_EQ(image.At(kWidth - 1, height - 1), 0xFF000001u) << "never black";
            }
            const TitlePixels title = CountTitlePixels(image);
            if (c.configured && height >= kTitleBottom) {
                EXPECT_GT(title.white, 20) << "height " << height;
                EXPECT_GT(title.black, 20) << "height " << height;
            } else if (!c.configured) {
                EXPECT_EQ(title.white, 0) << "height " << height;
                EXPECT_EQ(title.black, 0) << "height " << height;
            }
        }

        // Height 0: nothing to paint, and no division by the height.
        const Image empty = RenderBackdrop(robot, kWidth, 0);
        EXPECT_EQ(empty.height, 0);

        const TitlePixels fullTitle = CountTitlePixels(full);
        if (c.configured) {
            // White over the shadow, which shows 4 pixels right of and below it.
            int whiteAt46 = 0;
            for (int y = 46; y < kTitleBottom; ++y) {
                for (int x = 46; x < kTitleRight; ++x) {
                    whiteAt46 += full.At(x, y) == kWhite;
                }
            }
            EXPECT_EQ(whiteAt46, fullTitle.white) << "white only from 46,46 on";
            EXPECT_GT(fullTitle.black, 20);
            for (int y = 0; y < 50; ++y) {
                for (int x = 0; x < kTitleRight; ++x) {
                    ASSERT_NE(full.At(x, y), kBlack) << "shadow above 50 at " << x << "," << y;
                }
            }
        } else {
            EXPECT_EQ(fullTitle.white, 0);
            EXPECT_EQ(fullTitle.black, 0);
        }

        robot.Press(welcome, win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDCANCEL);
        robot.Press(robot.WaitForDialog(IDD_CANCEL_CONFIRM), win::IDOK);
    });
    EXPECT_EQ(status, 1);
}

INSTANTIATE_TEST_SUITE_P(Configurations, BackdropTest,
                         ::testing::Values(BackdropCase{"Configured", true},
                                           BackdropCase{"TextsMissing", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line 2 that is empty draws nothing: only the gradient.
using EmptyTitleTest = UiRunTest;

TEST_F(EmptyTitleTest, EmptyLineTwoDrawsNothing) {
    WriteSettings(SettingsFor(kDefaultDestination));
    WriteTexts(MarkedTexts());
    const int status = Run([&](Robot& robot) {
        const win::HWND welcome = robot.WaitForDialog(IDD_WELCOME);
        // No file can hold an empty line 2 (blank lines vanish), so the table is changed.
        robot.OnInterfaceThread([] { g_texts[2]->m_strText.clear(); });
        const Image image = RenderBackdrop(robot, kWidth, 255);
        const TitlePixels title = CountTitlePixels(image);
        EXPECT_EQ(title.white, 0);
        EXPECT_EQ(title.black, 0);
        EXPECT_EQ(RowsOffTheGradient(image, false), 0);
        robot.Press(welcome, win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDCANCEL);
        robot.Press(robot.WaitForDialog(IDD_CANCEL_CONFIRM), win::IDOK);
    });
    EXPECT_EQ(status, 1);
}

// The class icon IDI_SETUP is the window's icon in both of its sizes, for the caption and the task
// bar; the caption is "Setup", with a close box but no minimise or maximise box.
using BackdropFrameTest = UiRunTest;

TEST_F(BackdropFrameTest, CaptionIconAndBoxes) {
    WriteSettings(SettingsFor(kDefaultDestination));
    WriteTexts(MarkedTexts());
    const int status = Run([&](Robot& robot) {
        const win::HWND welcome = robot.WaitForDialog(IDD_WELCOME);
        EXPECT_EQ(robot.Caption(g_hMainWnd), "Setup");
        EXPECT_TRUE(robot.HasCloseBox(g_hMainWnd));
        robot.OnInterfaceThread([] {
            win::WindowImpl* impl = win::detail::WindowImplOf(g_hMainWnd);
            ASSERT_NE(impl, nullptr);
            const QWidget* frame = impl->TopWidget();
            ASSERT_NE(frame, nullptr);
            const QList<QSize> sizes = frame->windowIcon().availableSizes();
            EXPECT_TRUE(sizes.contains(QSize(32, 32))) << sizes.size() << " sizes";
            EXPECT_TRUE(sizes.contains(QSize(16, 16))) << sizes.size() << " sizes";
            const Qt::WindowFlags flags = frame->windowFlags();
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        });
        robot.Press(welcome, win::IDOK);
        robot.Press(robot.WaitForDialog(IDD_DESTINATION), win::IDCANCEL);
        robot.Press(robot.WaitForDialog(IDD_CANCEL_CONFIRM), win::IDOK);
    });
    EXPECT_EQ(status, 1);
}

}  // namespace
