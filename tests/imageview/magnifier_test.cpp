// The magnifier on a headless view: where the loupe goes at the view's edges, and what it
// shows of a reduced picture, read back from the window's buffer.
#include "face_points_fixture.h"
#include "imageview/magnifier.h"
#include "imageview/tool_geometry.h"
#include "platform/window/input.h"

namespace viewtest {
namespace {

using CVCTRL::IMGWND_TOOL::CMagnifier;

TEST(MagnifierBox, TheLoupeMovesLeftOrAboveAtTheViewsEdges)
{
    struct Case {
        const char* name;
        int x, y;
        RECT box;
    };
    // A 1000 × 700 view at 96 DPI: radius 100, gap 10, a 201-pixel box.
    const Case cases[] = {
        {"room right and below", 100, 100, {110, 110, 311, 311}},
        {"near the right edge", 900, 100, {689, 110, 890, 311}},
        {"exactly fits on the right", 789, 100, {799, 110, 1000, 311}},
        {"near the bottom", 100, 600, {110, 389, 311, 590}},
        {"near both", 950, 650, {739, 439, 940, 640}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMagnifier::LoupeBox(c.x, c.y, 1000, 700, 100, 10), c.box) << c.name;
}

class Magnifier : public PointToolView {
protected:
    // A 400 × 300 picture whose pixels tell where they are, shown at 0.5 in a 300 × 300 view.
    void ShowHalf()
    {
        ASSERT_NO_FATAL_FAILURE(MakeView(300, 300));
        view->AddTool(&tool);
        ASSERT_TRUE(view->SetImage(Image(400, 300, 60), nullptr, nullptr, nullptr));
        const double fit = view->GetZoomScale(CVCTRL::kZoomFit, nullptr);
        ASSERT_LT(fit, 1.0);
        Settle();
    }
    // The pointer at a client point of the view.
    void PointAt(POINT client)
    {
        POINT screen = client;
        ASSERT_TRUE(platform::ClientToScreen(view->m_hWnd, screen));
        platform::InputPointer(platform::PointerButton::None, false, screen, time_ += 10);
        Pump();
    }
    std::int64_t time_ = 1000;
    CMagnifier tool;
};

TEST_F(Magnifier, AReducedPictureShowsItsPixelsOneToOneInAFramedSquare)
{
    ShowHalf();
    const POINT pointer{view->m_originX + 20, view->m_originY + 10};
    PointAt(pointer);
    Paint();
    const RECT box = CMagnifier::LoupeBox(pointer.x, pointer.y, 300, 300, 100, 10);
    ASSERT_EQ(box.left, pointer.x + 10);
    ASSERT_EQ(box.top, pointer.y + 10);
    ASSERT_EQ(box.right - box.left, 201);
    const POINT under = CVCTRL::IMGWND_TOOL::ClientToImage(*view, pointer);
    // The frame is one pixel of black, then white, then the picture.
    EXPECT_TRUE(IsBlack(Pixel(box.left, box.top + 100)));
    EXPECT_TRUE(IsBlack(Pixel(box.right - 1, box.top + 100)));
    EXPECT_TRUE(IsWhite(Pixel(box.left + 1, box.top + 100)));
    // (The key point icon covers the 15 × 15 pixels in the middle.)
    for (POINT d : {POINT{9, 0}, POINT{5, -9}, POINT{-20, 40}, POINT{97, 97}}) {
        const int ix = under.x + d.x, iy = under.y + d.y;
        const std::uint32_t p = Pixel(box.left + 100 + d.x, box.top + 100 + d.y);
        // blue = x, green = y, red = the seed: one image pixel per screen pixel.
        EXPECT_TRUE(Near(p, 60, iy & 0xFF, ix & 0xFF, 1)) << d.x << "," << d.y << " " << Hex(p);
    }
}

TEST_F(Magnifier, ThePicturesCornerSitsInTheMiddleWithWhiteAboveAndLeft)
{
    ShowHalf();
    const POINT pointer{view->m_originX, view->m_originY};
    PointAt(pointer);
    Paint();
    const RECT box = CMagnifier::LoupeBox(pointer.x, pointer.y, 300, 300, 100, 10);
    // Outside the icon that covers the middle 15 × 15 pixels.
    EXPECT_TRUE(Near(Pixel(box.left + 108, box.top + 100), 60, 0, 8, 1)) << Hex(Pixel(box.left + 108, box.top + 100));
    EXPECT_TRUE(Near(Pixel(box.left + 100, box.top + 108), 60, 8, 0, 1)) << Hex(Pixel(box.left + 100, box.top + 108));
    EXPECT_TRUE(Near(Pixel(box.left + 130, box.top + 120), 60, 20, 30, 1));
    EXPECT_TRUE(IsWhite(Pixel(box.left + 92, box.top + 100)));
    EXPECT_TRUE(IsWhite(Pixel(box.left + 100, box.top + 92)));
    EXPECT_TRUE(IsWhite(Pixel(box.left + 99, box.top + 120)));
    EXPECT_TRUE(IsWhite(Pixel(box.left + 20, box.top + 20)));
}

TEST_F(Magnifier, NothingIsDrawnBesideThePictureOrAtOneToOneWithoutALabel)
{
    ShowHalf();
    view->RemoveTool(&tool);
    Paint();
    std::vector<std::uint32_t> bare;
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 300; x += 7)
            bare.push_back(Pixel(x, y));
    auto unchanged = [&] {
        std::size_t i = 0;
        for (int y = 0; y < 300; y += 7)
            for (int x = 0; x < 300; x += 7)
                if (Pixel(x, y) != bare[i++])
                    return false;
        return true;
    };
    view->AddTool(&tool);
    ASSERT_GT(view->m_originY, 2) << "the picture leaves a margin above";
    PointAt({150, 1});
    Paint();
    EXPECT_TRUE(unchanged()) << "over the empty part of the view";

    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    Settle();
    view->RemoveTool(&tool);
    Paint();
    bare.clear();
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 300; x += 7)
            bare.push_back(Pixel(x, y));
    view->AddTool(&tool);
    PointAt({100, 100});
    Paint();
    EXPECT_TRUE(unchanged()) << "one to one, no label";
}

TEST_F(Magnifier, AtHalfSizeTheIconMarksThePixelAndTheLabelRunsAlongTheTop)
{
    ASSERT_NO_FATAL_FAILURE(MakeView(500, 400));
    view->AddTool(&tool);
    ASSERT_TRUE(view->SetImage(Grey(800, 600), nullptr, nullptr, nullptr));
    const int half = 6;
    view->SetZoom(CVCTRL::kZoomStepMode, &half, nullptr);
    Settle();
    ASSERT_DOUBLE_EQ(view->m_scale, 0.5);
    tool.SetLabel("Right eye");
    const POINT pointer{150, 120};
    PointAt(pointer);
    Paint();
    const RECT box = CMagnifier::LoupeBox(pointer.x, pointer.y, 500, 400, 100, 10);
    ASSERT_EQ(box.left, 160);
    EXPECT_TRUE(IsBlack(Pixel(box.left, box.top + 150)));
    EXPECT_TRUE(IsBlack(Pixel(box.left + 100, box.top)));
    EXPECT_TRUE(IsWhite(Pixel(box.left + 1, box.top + 150)));
    EXPECT_TRUE(Near(Pixel(box.left + 2, box.top + 150), 90, 90, 90, 2)) << "the picture inside the border";
    // The icon's dark dot on the middle pixel, its light ring around.
    const std::uint32_t middle = Pixel(box.left + 100, box.top + 100);
    EXPECT_LT((middle >> 8) & 0xFF, 60u) << Hex(middle);
    EXPECT_GT((Pixel(box.left + 105, box.top + 100) >> 8) & 0xFF, 200u);
    // The label: dark green halo pixels, centred, their top 6 pixels below the frame's top
    // plus the text's own leading.
    int top = 10000, left = 10000, right = -1;
    for (int y = box.top + 1; y < box.top + 60; ++y)
        for (int x = box.left + 2; x < box.right - 2; ++x) {
            const std::uint32_t c = Pixel(x, y);
            if (((c >> 8) & 0xFF) > ((c >> 16) & 0xFF) + 30) {
                top = std::min(top, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GT(right, left);
    EXPECT_GE(top, box.top + 6 - 1);
    EXPECT_LE(top, box.top + 6 + 10);
    EXPECT_NEAR((left + right) / 2.0, box.left + 100.5, 4.0);

    // An empty label: the loupe without it.
    tool.SetLabel(nullptr);
    EXPECT_EQ(tool.GetLabel(), "");
}

TEST_F(Magnifier, AtOneToOneOnlyTheLabelIsWrittenBelowAndRightOfThePointer)
{
    ASSERT_NO_FATAL_FAILURE(MakeView(500, 400));
    view->AddTool(&tool);
    ASSERT_TRUE(view->SetImage(Grey(800, 600), nullptr, nullptr, nullptr));
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    Settle();
    tool.SetLabel("Chin");
    const POINT pointer{200, 150};
    PointAt(pointer);
    Paint();
    // Halo pixels only in the box from (x + 10, y + 10), 201 wide and 40 high, near its left.
    int inside = 0, outside = 0, left = 10000;
    for (int y = 100; y < 260; ++y)
        for (int x = 150; x < 450; ++x) {
            const std::uint32_t c = Pixel(x, y);
            if (((c >> 8) & 0xFF) <= ((c >> 16) & 0xFF) + 30)
                continue;
            const bool in = x >= 210 && x < 411 && y >= 160 && y < 200;
            (in ? inside : outside) += 1;
            left = std::min(left, x);
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_LE(left, 214) << "left-aligned";
    EXPECT_TRUE(Near(Pixel(300, 300), 90, 90, 90, 2)) << "no loupe";
}

} // namespace
} // namespace viewtest
