// Zoom modes, steps, zoom to a rectangle, scrolling and the linked view, on headless views.
#include <cmath>

#include "imageprocess/color_transforms.h"
#include "imageview/navigator_ctrl.h"
#include "tests/imageview/view_fixture.h"

namespace {

using namespace CVCTRL;
using viewtest::RecordingTool;

class Geometry : public viewtest::ViewTest {};

struct ScaleCase {
    unsigned dpi;
    int cw, ch, w, h, mode;
    double scale;
    int originX, originY;
};

TEST_F(Geometry, FitAndFillScalesAndCentring)
{
    const ScaleCase cases[] = {
        // Fit leaves the scaled margin on the limiting side; fill uses the whole client.
        {96, 400, 300, 1000, 500, kZoomFit, 0.38, 10, 55},
        {144, 400, 300, 1000, 500, kZoomFit, 0.37, 15, 57},
        {96, 400, 300, 1000, 500, kZoomFill, 0.6, 10, 0},
        {96, 300, 400, 500, 1000, kZoomFit, 0.38, 55, 10},
        // Neither ever enlarges: a small image sits in the middle at one to one.
        {96, 1000, 800, 100, 100, kZoomFit, 1.0, 450, 350},
        {96, 1000, 800, 100, 100, kZoomFill, 1.0, 450, 350},
        {144, 400, 300, 100, 50, kZoomOneToOne, 1.0, 150, 125},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dpi << " dpi " << c.w << "x" << c.h << " mode " << c.mode);
        MakeView(c.cw, c.ch, c.dpi);
        view->SetZoom(c.mode, nullptr, nullptr);
        CImageDataInfo* image = Image(c.w, c.h);
        ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
        EXPECT_NEAR(view->m_scale, c.scale, 1e-9);
        EXPECT_EQ(view->m_originX, c.originX);
        EXPECT_EQ(view->m_originY, c.originY);
        EXPECT_EQ(view->m_zoomedOut, c.scale < 1.0);
        // Fit shows the whole image, so it cannot be scrolled.
        if (c.mode == kZoomFit) {
            EXPECT_FALSE(view->SetScrollOffset(5, 5));
        }
        view->ClearImage(false);
        view.reset();
        host.DestroyWindow();
        Pump();
    }
}

TEST_F(Geometry, ZoomStepFromFitUpToTenAndDownAgain)
{
    MakeView(400, 300);
    CImageDataInfo* image = Image(1000, 500);
    ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
    // In: fill (larger than fit), one to one, then the enlarging steps; nothing past 10.
    const struct {
        int mode;
        double scale;
    } up[] = {{kZoomFill, 0.6}, {kZoomOneToOne, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 6}, {3, 8}, {3, 10}, {3, 10}};
    for (const auto& step : up) {
        view->ZoomStep(true, nullptr);
        EXPECT_EQ(view->m_zoomMode, step.mode);
        EXPECT_DOUBLE_EQ(view->m_scale, step.scale);
    }
    EXPECT_EQ(view->m_zoomStep, 12);
    // Out: from 10 down the table with one to one between 2 and 1/2, to 1/16 and no further.
    const double down[] = {8, 6, 4, 3, 2, 1, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 6, 1.0 / 8, 1.0 / 10, 1.0 / 16, 1.0 / 16};
    for (double scale : down) {
        view->ZoomStep(false, nullptr);
        EXPECT_DOUBLE_EQ(view->m_scale, scale);
    }
    EXPECT_EQ(view->m_zoomMode, kZoomStepMode);
    EXPECT_EQ(view->m_zoomStep, 0);
    // From fill, out goes back to fit.
    view->SetZoom(kZoomFill, nullptr, nullptr);
    view->ZoomStep(false, nullptr);
    EXPECT_EQ(view->m_zoomMode, kZoomFit);
    EXPECT_DOUBLE_EQ(view->m_scale, 0.38);
}

TEST_F(Geometry, ZoomKeepsTheImagePointUnderTheAnchor)
{
    MakeView(400, 300);
    CImageDataInfo* image = Image(1000, 500);
    ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
    const POINT anchors[] = {{100, 80}, {390, 290}, {200, 150}};
    for (const POINT& a : anchors) {
        const double before = (a.x - view->m_originX) / view->m_scale + view->m_viewRect[0];
        view->ZoomStep(true, &a);
        const double after = (a.x - view->m_originX) / view->m_scale + view->m_viewRect[0];
        EXPECT_NEAR(after, before, 1.0 / view->m_scale + 1e-9) << a.x << "," << a.y;
    }
}

TEST_F(Geometry, ZoomToRectPicksTheStepAndWritesTheClippedRectangleBack)
{
    struct RectCase {
        int rect[4];
        int clipped[4];
        int mode, step;
        int centerX, centerY;
    };
    const RectCase cases[] = {
        // Fits at one to one, not at two: mode 2.
        {{100, 100, 300, 200}, {100, 100, 300, 200}, kZoomOneToOne, -1, 250, 200},
        // Fits at three times, not at four: step 8.
        {{10, 10, 120, 90}, {10, 10, 120, 90}, kZoomStepMode, 8, 70, 55},
        // Cut by the border: the left edge moves in, the height ends at the image.
        {{-50, 400, 200, 300}, {0, 400, 200, 100}, kZoomStepMode, 7, 100, 430}, // stops at the margin
        // Larger than the client: a reducing step.
        {{0, 0, 1000, 500}, {0, 0, 1000, 500}, kZoomStepMode, 5, 500, 250},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3]);
        MakeView(400, 300);
        CImageDataInfo* image = Image(1000, 500);
        ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
        int rect[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        view->ZoomToRect(rect);
        EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(c.clipped, c.clipped + 4));
        EXPECT_EQ(view->m_zoomMode, c.mode);
        if (c.step >= 0) {
            EXPECT_EQ(view->m_zoomStep, c.step);
        }
        // The rectangle's centre is under the client centre (within a client pixel).
        EXPECT_NEAR(view->m_centerX, c.centerX, 1.0 / view->m_scale + 1);
        EXPECT_NEAR(view->m_centerY, c.centerY, 1.0 / view->m_scale + 1);
        view.reset();
        host.DestroyWindow();
        Pump();
    }
}

TEST_F(Geometry, ScrollingIsClampedToTheMarginAndMapsClientToImage)
{
    MakeView(400, 300);
    CImageDataInfo* image = Image(1000, 500);
    ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    const struct {
        int x, y, scrollX, scrollY, originX, originY;
    } cases[] = {
        {-100, -100, -10, -10, 10, 10}, // at most the margin before the image
        {5000, 5000, 610, 210, 0, 0},   // at most the margin after it
        {300, 100, 300, 100, 0, 0},
    };
    for (const auto& c : cases) {
        view->SetScrollOffset(c.x, c.y);
        EXPECT_EQ(view->m_scrollX, c.scrollX);
        EXPECT_EQ(view->m_scrollY, c.scrollY);
        EXPECT_EQ(view->m_originX, c.originX);
        EXPECT_EQ(view->m_originY, c.originY);
    }
    EXPECT_FALSE(view->SetScrollOffset(300, 100)); // unchanged
    EXPECT_FLOAT_EQ(view->m_viewRect[0], 300);
    EXPECT_FLOAT_EQ(view->m_viewRect[2], 400);
    EXPECT_EQ(view->m_centerX, 500);
    EXPECT_EQ(view->m_centerY, 250);
    // Centring on an image point.
    view->CenterOnImagePoint(700, 300);
    EXPECT_EQ(view->m_centerX, 700);
    EXPECT_EQ(view->m_centerY, 300);
}

TEST_F(Geometry, AnEmptyViewPassesItsZoomToItsPartner)
{
    MakeView(400, 300);
    CImageWnd partner;
    ASSERT_TRUE(partner.Create({430, 20, 830, 320}, host.m_hWnd, 8));
    CImageDataInfo* image = Image(1000, 500);
    ASSERT_TRUE(partner.SetImage(image, nullptr, nullptr, nullptr));
    view->LinkView(&partner);
    EXPECT_EQ(partner.m_linkedView, view.get());
    const int step = 9;
    view->SetZoom(kZoomStepMode, &step, nullptr);
    EXPECT_EQ(view->m_zoomMode, kZoomStepMode);
    EXPECT_EQ(partner.m_zoomMode, kZoomStepMode);
    EXPECT_EQ(partner.m_zoomStep, 9);
    EXPECT_DOUBLE_EQ(partner.m_scale, 4.0);
    view->LinkView(nullptr);
    EXPECT_EQ(partner.m_linkedView, view.get()); // null unlinks this side only
    partner.LinkView(nullptr);
}

TEST_F(Geometry, LinkedViewsFollowEachOtherOnceWithoutEcho)
{
    MakeView(400, 300);
    CImageWnd partner;
    ASSERT_TRUE(partner.Create({430, 20, 830, 320}, host.m_hWnd, 8));
    CImageDataInfo* a = Image(1000, 500, 1);
    CImageDataInfo* b = Image(1000, 500, 2);
    ASSERT_TRUE(view->SetImage(a, nullptr, nullptr, nullptr));
    ASSERT_TRUE(partner.SetImage(b, nullptr, nullptr, nullptr));
    view->LinkView(&partner);
    std::vector<std::string> log;
    RecordingTool here(log, "here", kToolEventZoomChanged);
    RecordingTool there(log, "there", kToolEventZoomChanged);
    view->AddTool(&here);
    partner.AddTool(&there);
    log.clear();
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"here:ZoomChanged", "there:ZoomChanged"}));
    EXPECT_EQ(partner.m_zoomMode, kZoomOneToOne);
    EXPECT_EQ(partner.m_scrollX, view->m_scrollX);
    EXPECT_EQ(partner.m_scrollY, view->m_scrollY);
    // A scroll of the partner comes back to this view.
    log.clear();
    EXPECT_TRUE(partner.SetScrollOffset(100, 50));
    EXPECT_EQ(view->m_scrollX, 100);
    EXPECT_EQ(view->m_scrollY, 50);
    EXPECT_EQ(view->m_syncing, 0);
    EXPECT_EQ(partner.m_syncing, 0);
    view->RemoveAllTools();
    partner.RemoveAllTools();
    view->LinkView(nullptr);
    partner.LinkView(nullptr);
}

TEST_F(Geometry, ImagesMasksAndSizes)
{
    MakeView(400, 300);
    CImageDataInfo* image = Image(200, 100);
    CImageDataInfo* other = Image(300, 100);
    CImageDataInfo rgbMask, mask, invalid;
    ASSERT_TRUE(rgbMask.New(200, 100, 3, 1));
    ASSERT_TRUE(mask.New(200, 100, 1, 1));
    // A 3-channel mask fails and leaves the view empty; an invalid one is ignored.
    EXPECT_FALSE(view->SetImage(image, nullptr, nullptr, &rgbMask));
    EXPECT_FALSE(view->HasImage());
    EXPECT_TRUE(view->SetImage(image, nullptr, nullptr, &invalid));
    EXPECT_EQ(view->m_mask, nullptr);
    EXPECT_TRUE(view->SetImage(image, other, nullptr, &mask));
    EXPECT_EQ(view->m_mask, &mask);
    EXPECT_EQ(view->m_previewSource, nullptr); // of another size
    // An update of another size behaves as SetImage and drops the mask.
    EXPECT_TRUE(view->UpdateImage(other, nullptr, nullptr));
    EXPECT_EQ(view->m_mask, nullptr);
    EXPECT_EQ(view->m_imageWidth, 300);
    // Small copies: half the longer side at most 512, and the scale that goes with it.
    EXPECT_EQ(view->m_smallImage.width, 150);
    EXPECT_EQ(view->m_smallImage.height, 50);
    EXPECT_DOUBLE_EQ(view->m_smallScale, 0.5);
    EXPECT_FALSE(view->UpdateImage(&invalid, nullptr, nullptr));
    view->ClearImage(true);
    EXPECT_FALSE(view->HasImage());
    EXPECT_EQ(view->m_zoomedWidth, 0);
    EXPECT_EQ(view->m_smallImage.width, 0);
}

TEST_F(Geometry, ZoomTexts)
{
    const struct {
        int mode, step;
        const char* text;
    } cases[] = {{2, 0, "1:1"}, {2, 12, "1:1"}, {3, 0, "1:16"}, {3, 6, "1:2"},  {3, 7, "2:1"},
                 {3, 12, "10:1"}, {3, 13, ""},  {4, 0, ""},     {0, 0, "IDS_IMGWND_FIT"}, {1, 0, "IDS_IMGWND_FILL"}};
    for (const auto& c : cases)
        EXPECT_EQ(CImageWnd::GetZoomText(c.mode, c.step), c.text) << c.mode << "," << c.step;
}

TEST_F(Geometry, TagsLineUpFromBothSides)
{
    MakeView(400, 300);
    view->AddTag(1, "Before");
    view->AddTag(1, "Left two");
    view->AddTag(0, "After");
    ASSERT_EQ(view->m_tagsLeft.size(), 2u);
    ASSERT_EQ(view->m_tagsRight.size(), 1u);
    const auto& first = view->m_tagsLeft[0].box;
    const auto& second = view->m_tagsLeft[1].box;
    const auto& right = view->m_tagsRight[0].box;
    EXPECT_EQ(first[0], 10);
    EXPECT_EQ(first[1], 10);
    EXPECT_EQ(first[3], 20);
    EXPECT_GT(first[2], 20); // text plus twice the margin
    EXPECT_EQ(second[0], first[0] + first[2] + 4);
    EXPECT_EQ(right[0] + right[2], 390);
    view->ClearTags();
    EXPECT_TRUE(view->m_tagsLeft.empty());
}

} // namespace

namespace {

using namespace CVCTRL;

class Sizes : public viewtest::ViewTest {};

TEST_F(Sizes, CreationWidensToTwiceTheMarginAndAResizeKeepsTheCentre)
{
    for (unsigned dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        MakeView(400, 300, dpi);
        CImageWnd tiny;
        ASSERT_TRUE(tiny.Create({0, 0, 5, 5}, host.m_hWnd, 9));
        const int side = dpi == 96 ? 21 : 31;
        EXPECT_EQ(tiny.clientSize.cx, side);
        EXPECT_EQ(tiny.clientSize.cy, side);
        tiny.DestroyWindow();
        view.reset();
        host.DestroyWindow();
        Pump();
    }
    MakeView(400, 300);
    CImageDataInfo* image = Image(1000, 500);
    ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    view->CenterOnImagePoint(600, 300);
    platform::MoveWindow(view->m_hWnd, 20, 20, 300, 200, true);
    EXPECT_EQ(view->m_centerX, 600);
    EXPECT_EQ(view->m_centerY, 300);
    // In fit the scale follows the new size.
    view->SetZoom(kZoomFit, nullptr, nullptr);
    platform::MoveWindow(view->m_hWnd, 20, 20, 520, 300, true);
    EXPECT_DOUBLE_EQ(view->m_scale, 0.5);
}

} // namespace

namespace {

class Colour : public viewtest::ViewTest {};

TEST_F(Colour, AProfileGivesTheDisplayAndSrgbTransformsAndItsColourContext)
{
    MakeView(400, 300);
    const auto& adobe = ImageProcess::ColorProfile::GetStandardProfile(1);
    view->SetColorProfile(&adobe);
    EXPECT_EQ(view->m_imageProfile, &adobe);
    const auto* toSrgb = ImageProcess::ColorProfile::Transforms::Get(
        adobe, ImageProcess::ColorProfile::GetStandardProfile(0), nullptr);
    EXPECT_NE(toSrgb, nullptr);
    EXPECT_EQ(view->SrgbTransform(), toSrgb);
    EXPECT_EQ(view->DisplayTransform(), toSrgb); // the headless monitor is sRGB
    EXPECT_TRUE(view->m_colorContext.object != nullptr);
    // sRGB itself needs no conversion to sRGB; a new profile drops the last one's transforms.
    view->SetColorProfile(&ImageProcess::ColorProfile::GetStandardProfile(0));
    EXPECT_EQ(view->SrgbTransform(), nullptr);
    view->SetColorProfile(nullptr);
    EXPECT_EQ(view->m_imageProfile, nullptr);
    EXPECT_EQ(view->DisplayTransform(), nullptr);
    EXPECT_EQ(view->SrgbTransform(), nullptr);
    EXPECT_TRUE(view->m_colorContext.object == nullptr);
}

} // namespace
