// Painting in the paint event: solid brushes from colour values, a null brush that paints
// nothing, a font from CreateFont's parameters with transparent text placed by its top left;
// the placement and the system metrics of the screen's working area; CenterWindow.
#include <cstdint>

#include "platform/gui/paint.h"
#include "platform_run.h"

namespace {

// A frame window paints two coloured halves and a short text, and the tests read the result back
// from a grabbed image and from window rectangles. PaintApp creates the frame, sizes it to the
// screen's working area and forces a first paint before start-up ends. Pixels are compared as
// alpha, red, green, blue from the high byte down, while the painting code names its colours with
// win::RGB. Values that the frame records while painting are read on the interface thread, before
// the window is closed.
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr int kTextX = 10;
constexpr int kTextY = 10;

// Must be created with new: PostNcDestroy deletes the object once its window is gone, so nobody
// else may delete it or use it after that.
class PaintedFrame : public win::CWnd {
  public:
    PaintedFrame() {
        // A system colour passed as a class brush is given as its index plus one, so that index
        // zero is not taken for no brush.
        const std::string windowClass = win::AfxRegisterWndClass(
            win::CS_DBLCLKS, win::LoadCursor(nullptr, win::IDC_ARROW),
            reinterpret_cast<win::HBRUSH>(win::COLOR_WINDOW + 1), win::LoadIcon(kIcon));
        CreateEx(0, windowClass, "Painted", 0x00C80000, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                 win::CW_USEDEFAULT, win::CW_USEDEFAULT, nullptr, nullptr);
        // A negative height asks for the character height without the internal leading, here 28
        // pixels. The TRUE after the weight makes the font italic.
        fontMade = m_font.Attach(win::CreateFont(-28, 0, 0, 0, win::FW_NORMAL, win::TRUE, 0, 0,
                                                 win::ANSI_CHARSET, 0, 0, 0,
                                                 win::FF_SWISS | win::DEFAULT_PITCH, "ARIAL"));
        MapMessage(win::WM_PAINT, [this](win::WPARAM, win::LPARAM) {
            OnPaint();
            return win::LRESULT{0};
        });
    }
    win::BOOL fontMade = win::FALSE;
    // Starts at -1 so that a frame that never painted is not mistaken for FillRect's 0.
    int nullBrushResult = -1;

  protected:
    void PostNcDestroy() override { delete this; }

  private:
    void OnPaint() {
        // Begins the paint and ends it when it goes out of scope, so it belongs in the WM_PAINT
        // handler only.
        win::CPaintDC dc(this);
        win::RECT client;
        GetClientRect(&client);
        win::CBrush blue(win::RGB(0, 0, 255));
        win::CBrush red(win::RGB(255, 0, 0));
        win::RECT half;
        // The right and bottom edges are not part of a rectangle, so the halves meet without
        // overlap: with a height of 101, blue covers rows 0 to 49 and red rows 50 to 100.
        win::SetRect(&half, 0, 0, client.right, client.bottom / 2);
        dc.FillRect(&half, blue);
        win::SetRect(&half, 0, client.bottom / 2, client.right, client.bottom);
        dc.FillRect(&half, red);
        // Laid over the red already painted; the test then finds red in the last row if the null
        // brush left it alone.
        win::SetRect(&half, 0, client.bottom - 10, client.right, client.bottom);
        nullBrushResult = dc.FillRect(&half, nullptr);

        win::CFont* previous = dc.SelectObject(&m_font);
        dc.SetBkMode(win::TRANSPARENT);
        dc.SetTextColor(win::RGB(255, 255, 255));
        dc.TextOut(kTextX, kTextY, "HHH and more", 3);
        // The old font goes back before the device context is released, so m_font is no longer
        // selected in it.
        dc.SelectObject(previous);
    }
    win::CFont m_font;
};

class PaintApp : public ScriptedApp {
  public:
    win::BOOL InitInstance() override {
        frame = new PaintedFrame;
        m_pMainWnd = frame;
        win::WINDOWPLACEMENT placement;
        frame->GetWindowPlacement(&placement);
        // SM_CYFULLSCREEN leaves out the caption, so its height is added to get the whole frame.
        placement.rcNormalPosition = {
            0, 0, win::GetSystemMetrics(win::SM_CXFULLSCREEN),
            win::GetSystemMetrics(win::SM_CYCAPTION) + win::GetSystemMetrics(win::SM_CYFULLSCREEN)};
        frame->SetWindowPlacement(&placement);
        frame->ShowWindow(win::SW_SHOWNORMAL);
        // Paints now instead of when the message queue runs empty.
        frame->UpdateWindow();
        return win::TRUE;
    }
    // Not owned: the frame deletes itself, so this pointer is good only while the window exists.
    PaintedFrame* frame = nullptr;
};

TEST(PaintTest, BrushesFontAndTextAsGiven) {
    PaintApp app;
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND main = MainWindow(robot);
        const win::testing::Image image = robot.Grab(main);
        ASSERT_GT(image.height, 100);
        // Sampled in the last column, clear of the text, on the two rows either side of the colour
        // change.
        EXPECT_EQ(image.At(image.width - 1, image.height / 2 - 1), kBlue);
        EXPECT_EQ(image.At(image.width - 1, image.height / 2), kRed);
        EXPECT_EQ(image.At(0, image.height - 1), kRed) << "a null brush paints nothing";
        robot.OnInterfaceThread([&] {
            EXPECT_TRUE(app.frame->fontMade);
            EXPECT_EQ(app.frame->nullBrushResult, 0);
        });

        // The text: white on blue, its top near y 10, "H" about 20 pixels high at 28.
        int top = image.height;
        int bottom = -1;
        int right = -1;
        for (int y = 0; y < image.height / 2; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Only pure white counts; smoothed edge pixels are blends with the blue and are
                // passed over.
                if (image.At(x, y) == kWhite) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(bottom, 0) << "no text";
        EXPECT_GE(top, kTextY);
        EXPECT_LE(top, kTextY + 10);
        // Both end rows count, hence the + 1: a top of 16 and a bottom of 35 give 20. Heights from
        // 17 to 23 pass.
        EXPECT_NEAR(bottom - top + 1, 20, 3) << "a character height of 28 pixels";
        EXPECT_GT(right, kTextX + 40) << "three letters";
        // With the text starting at x 10, the last white column must lie between 51 and 99, too
        // short for the whole string.
        EXPECT_LT(right, kTextX + 90) << "only the length given is drawn";
        robot.Screenshot(main, "platform-paint");
        robot.Close(main);
    });
    EXPECT_EQ(status, 0);
}

TEST(PaintTest, PlacementCoversTheWorkingAreaAndDialogsCentreOverTheirOwner) {
    PaintApp app;
    // Declared out here because Create returns with the dialog still open.
    ScriptedDialog dialog(kOkOnly);
    const int status = RunPlatform(app, [&](Robot& robot) {
        const win::HWND main = MainWindow(robot);
        int width = 0;
        int height = 0;
        win::WINDOWPLACEMENT placement;
        robot.OnInterfaceThread([&] {
            width = win::GetSystemMetrics(win::SM_CXFULLSCREEN);
            height = win::GetSystemMetrics(win::SM_CYCAPTION) +
                     win::GetSystemMetrics(win::SM_CYFULLSCREEN);
            app.frame->GetWindowPlacement(&placement);
        });
        EXPECT_GT(win::GetSystemMetrics(win::SM_CYCAPTION), 0);
        EXPECT_EQ(placement.length, sizeof(win::WINDOWPLACEMENT));
        EXPECT_EQ(placement.showCmd, static_cast<win::UINT>(win::SW_SHOWNORMAL));
        EXPECT_EQ(placement.rcNormalPosition.right, width);
        EXPECT_EQ(placement.rcNormalPosition.bottom, height);
        const win::RECT frame = robot.FrameRect(main);
        EXPECT_EQ(frame.right - frame.left, width) << "the frame, not the client area";
        EXPECT_EQ(frame.bottom - frame.top, height);
        const win::RECT client = robot.ClientRect(main);
        EXPECT_LE(client.right, width);
        EXPECT_LE(client.bottom, height);

        robot.OnInterfaceThread([&] {
            dialog.Create(kOkOnly);
            dialog.CenterWindow(nullptr);
        });
        const win::RECT centred = robot.FrameRect(robot.WaitForDialog(kOkOnly));
        // The sum of two opposite edges is twice the centre, which avoids halving odd numbers. A
        // frame from 0 to 1280 gives 1280 and a dialog from 540 to 741 gives 1281; a difference of
        // 2 means one pixel off centre.
        EXPECT_NEAR(centred.left + centred.right, frame.left + frame.right, 2);
        EXPECT_NEAR(centred.top + centred.bottom, frame.top + frame.bottom, 2);
        robot.Close(main);
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
