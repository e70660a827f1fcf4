// The progress bar: how far it fills at a position in its 32-bit range, how positions are
// kept in the range, and what it draws.
#include <gtest/gtest.h>

#include <climits>

#include "platform/appkit/message_loop.h"
#include "platform/appkit/progress_bar.h"
#include "platform/window/backend.h"
#include "platform/window/gdi.h"
#include "platform/window/monitor.h"
#include "platform/window/window_buffer.h"

namespace {

using platform::appkit::CProgressCtrl;
using platform::appkit::CWnd;
using platform::appkit::ProgressFillWidth;

struct FillCase {
    int width;
    std::int32_t low, high, position;
    int filled;
};

TEST(ProgressBar, FillsInProportionToThePositionWithinTheRange)
{
    const FillCase cases[] = {
        {200, 0, 100, 50, 100},
        {200, 0, 8000, 5000, 125},          // 62.5 %
        {200, 0, 100, 150, 200},            // beyond the range: full
        {200, 0, 100, -5, 0},               // below it: empty
        {200, 0, 0, 0, 0},                  // an empty range fills nothing
        {200, 100, 0, 50, 0},               // nor does a reversed one
        {200, -100, 100, 0, 100},
        {1000, INT_MIN, INT_MAX, 0, 500},   // the full 32-bit span does not overflow
        {1000, 0, INT_MAX, INT_MAX, 1000},
        {0, 0, 100, 50, 0},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(ProgressFillWidth(c.width, c.low, c.high, c.position), c.filled)
            << c.low << ".." << c.high << " at " << c.position;
}

class ProgressBarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(platform::appkit::RegisterWndClass("ProgressBarTestParent", 0, IDC_ARROW));
        ASSERT_TRUE(parent.CreateEx(0, "ProgressBarTestParent", "", WS_VISIBLE | WS_POPUP, {50, 50, 350, 150}, 0, 0));
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, {10, 10, 212, 30}, &parent, 5));
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        parent.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t bgra = 0;
        EXPECT_TRUE(platform::ReadBackBufferPixel(parent.m_hWnd, x, y, bgra));
        return bgra & 0xFFFFFF;
    }
    CWnd parent;
    CProgressCtrl bar;
};

TEST_F(ProgressBarWindow, ThePositionStaysInTheRangeThroughEveryChange)
{
    std::int32_t low = -1, high = -1;
    bar.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    bar.SetRange32(0, 3000000);
    bar.GetRange(low, high);
    EXPECT_EQ(high, 3000000); // beyond 16 bits
    EXPECT_EQ(bar.SetPos(2500000), 0);
    EXPECT_EQ(bar.GetPos(), 2500000);
    bar.SetPos(4000000);
    EXPECT_EQ(bar.GetPos(), 3000000);
    bar.SetPos(-1);
    EXPECT_EQ(bar.GetPos(), 0);
    bar.SetPos(900);
    bar.SetRange32(0, 100); // a narrower range pulls the position in
    EXPECT_EQ(bar.GetPos(), 100);
}

TEST_F(ProgressBarWindow, DrawsTheFilledPartInTheHighlightColour)
{
    bar.SetRange32(0, 200);
    bar.SetPos(50); // a quarter of the 200 pixels inside the frame
    platform::appkit::PumpPendingMessages();
    const std::uint32_t highlight = platform::GetSysColor(COLOR_HIGHLIGHT);
    const std::uint32_t expected = ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF);
    EXPECT_EQ(Pixel(11, 20), expected);
    EXPECT_EQ(Pixel(11 + 49, 20), expected);
    EXPECT_EQ(Pixel(11 + 50, 20), 0xE6E6E6u);
    EXPECT_EQ(Pixel(10, 20), 0xBCBCBCu); // the frame
}

} // namespace
