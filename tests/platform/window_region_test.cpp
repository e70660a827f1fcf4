// Window regions: the rounded rectangle's rows, and a window with a region drawing and taking
// the pointer only inside it while what it cut away belongs to the window below.
#include "platform/gfx/window_render_target.h"
#include "platform/window/region.h"
#include "platform/window/window_buffer.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;
namespace gfx = platform::gfx;

class WindowRegion : public WindowTest {};

void Fill(HWND window, gfx::ColorF color)
{
    std::shared_ptr<gfx::WindowRenderTarget> target;
    ASSERT_EQ(gfx::CreateWindowRenderTarget(window, target), S_OK);
    target->BeginDraw();
    target->Clear(color);
    ASSERT_EQ(target->EndDraw(), S_OK);
}

TEST_F(WindowRegion, RoundedRectanglesCutTheirCornersByTheEllipse)
{
    struct Case {
        int width, height, ellipse;
        std::vector<int> rowStarts; // where the first rows start
    };
    const Case cases[] = {
        {101, 21, 5, {1, 0, 0}},      // 96 DPI: one pixel off the first and last rows
        {101, 21, 8, {2, 1, 0, 0}},   // 144 DPI
        {101, 21, 0, {0}},            // no corner: a plain rectangle
        {10, 4, 40, {2, 0}},          // an ellipse larger than the rectangle is cut to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ellipse);
        platform::HRGN region = platform::CreateRoundRectRgn(0, 0, c.width, c.height, c.ellipse, c.ellipse);
        RECT box;
        ASSERT_TRUE(platform::GetRgnBox(region, box));
        EXPECT_EQ(box, (RECT{0, 0, c.width, c.height}));
        for (std::size_t y = 0; y < c.rowStarts.size(); ++y) {
            const int start = c.rowStarts[y];
            const int top = static_cast<int>(y), bottom = c.height - 1 - static_cast<int>(y);
            for (const int row : {top, bottom}) {
                EXPECT_FALSE(start > 0 && platform::PtInRegion(region, start - 1, row)) << row;
                EXPECT_TRUE(platform::PtInRegion(region, start, row)) << row;
                EXPECT_TRUE(platform::PtInRegion(region, c.width - 1 - start, row)) << row;
                EXPECT_FALSE(platform::PtInRegion(region, c.width - start, row)) << row;
            }
        }
        platform::DeleteObject(region);
    }
    platform::HRGN empty = platform::CreateRectRgn(5, 5, 5, 9);
    RECT box;
    EXPECT_FALSE(platform::GetRgnBox(empty, box));
    EXPECT_FALSE(platform::PtInRegion(empty, 5, 5));
    platform::DeleteObject(empty);
}

TEST_F(WindowRegion, AWindowDrawsAndTakesThePointerOnlyInsideItsRegion)
{
    HWND below = Top({0, 0, 300, 200});
    HWND shaped = Top({50, 50, 150, 70});
    HWND child = Child(shaped, {0, 0, 100, 20});
    platform::HRGN region = platform::CreateRoundRectRgn(0, 0, 101, 21, 8, 8);
    ASSERT_TRUE(platform::SetWindowRgn(shaped, region, true));
    platform::DeleteObject(region); // the window keeps its own copy

    EXPECT_EQ(platform::WindowFromPoint({50, 50}), below);   // the cut corner
    EXPECT_EQ(platform::WindowFromPoint({149, 50}), below);
    EXPECT_EQ(platform::WindowFromPoint({52, 50}), child);
    EXPECT_EQ(platform::WindowFromPoint({100, 60}), child);

    Fill(shaped, {0, 0, 1, 1});
    Fill(child, {1, 0, 0, 1});
    std::uint32_t bgra = 0;
    ASSERT_TRUE(platform::ReadBackBufferPixel(shaped, 0, 0, bgra));
    EXPECT_EQ(bgra, 0u); // never drawn
    ASSERT_TRUE(platform::ReadBackBufferPixel(shaped, 2, 0, bgra));
    EXPECT_EQ(bgra, 0xFFFF0000u);

    std::vector<RECT> rects;
    ASSERT_TRUE(platform::GetWindowRgnRects(shaped, rects));
    EXPECT_FALSE(rects.empty());
    ASSERT_TRUE(platform::SetWindowRgn(shaped, nullptr, true));
    EXPECT_FALSE(platform::GetWindowRgnRects(shaped, rects));
    EXPECT_EQ(platform::WindowFromPoint({50, 50}), child);
    EXPECT_FALSE(platform::SetWindowRgn(0x7FFFFFFF, nullptr, false));
}

} // namespace
