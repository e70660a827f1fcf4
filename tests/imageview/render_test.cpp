// The image view on screen: headless paints read back from the window's buffer, the display
// cache, and what each paint chooses to draw.
#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/wic_wrappers.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/d2d_dither_effect.h"
#include "platform/window/window_buffer.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

using CVCTRL::CImageWnd;

class Render : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ImageProcess::ColorProfile::Initialize();
    }
    void Paint()
    {
        view->Redraw(true, false);
        Pump();
    }
    // The view's client pixel as 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t bgra = 0;
        EXPECT_TRUE(platform::ReadBackBufferPixel(host.m_hWnd, 20 + x, 20 + y, bgra));
        return bgra & 0xFFFFFF;
    }
    // The view's client pixels of the top-left width × height, row by row.
    std::vector<std::uint32_t> Pixels(int width, int height)
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // A 16-bit image with one colour per 8 × 8 block, from a small table.
    CImageDataInfo* Blocks16(int width, int height)
    {
        auto image = std::make_unique<CImageDataInfo>();
        EXPECT_TRUE(image->New(width, height, 3, 2));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto* p = reinterpret_cast<std::uint16_t*>(image->GetPixelPtr(x, y));
                const int block = (x / 8) + (y / 8) * 7;
                p[0] = static_cast<std::uint16_t>((block * 9973) % 65536);
                p[1] = static_cast<std::uint16_t>((block * 31337 + 12000) % 65536);
                p[2] = static_cast<std::uint16_t>((block * 7919 + 40000) % 65536);
            }
        images.push_back(std::move(image));
        return images.back().get();
    }
};

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

void ExpectNear(std::uint32_t actual, int r, int g, int b, int tolerance, const std::string& where)
{
    EXPECT_LE(std::abs(Channel(actual, 16) - r), tolerance) << where;
    EXPECT_LE(std::abs(Channel(actual, 8) - g), tolerance) << where;
    EXPECT_LE(std::abs(Channel(actual, 0) - b), tolerance) << where;
}

TEST_F(Render, AViewWithoutAnImagePaintsItsBackgroundOnly)
{
    MakeView(200, 150);
    view->AddTag(1, "Before");
    Paint();
    const std::uint32_t background = Pixel(0, 0);
    for (POINT p : {POINT{5, 5}, POINT{100, 75}, POINT{199, 149}, POINT{30, 10}})
        EXPECT_EQ(Pixel(p.x, p.y), background) << p.x << "," << p.y;
}

TEST_F(Render, AnEightBitImageAtOneToOneShowsItsPixelsAndNothingAroundThem)
{
    MakeView(300, 200);
    CImageDataInfo* image = Image(200, 120, 77);
    ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    Paint();
    const int ox = view->m_originX, oy = view->m_originY;
    ASSERT_EQ(ox, 50);
    ASSERT_EQ(oy, 40);
    for (POINT p : {POINT{0, 0}, POINT{199, 119}, POINT{57, 33}, POINT{120, 3}}) {
        // blue = x, green = y, red = the seed
        ExpectNear(Pixel(ox + p.x, oy + p.y), 77, p.y, p.x, 1, std::to_string(p.x) + "," + std::to_string(p.y));
    }
    EXPECT_EQ(Pixel(ox - 1, oy), Pixel(0, 0));
    EXPECT_EQ(Pixel(ox + 200, oy + 119), Pixel(0, 0));
}

// Tags are drawn as half-transparent boxes over the image, only while tags are shown.
TEST_F(Render, TagsShadeTheirBoxesOverTheImage)
{
    MakeView(300, 200);
    ASSERT_TRUE(view->SetImage(Image(600, 400, 200), nullptr, nullptr, nullptr));
    view->AddTag(1, "Before");
    ASSERT_EQ(view->m_tagsLeft.size(), 1u);
    const float* box = view->m_tagsLeft[0].box;
    const int x = static_cast<int>(box[0]) + 1, y = static_cast<int>(box[1]) + 1;
    view->ShowTags(0);
    Paint();
    const std::uint32_t bare = Pixel(x, y);
    view->ShowTags(1);
    Paint();
    const std::uint32_t shaded = Pixel(x, y);
    EXPECT_NE(shaded, bare);
    // Half of the image shows through.
    EXPECT_NEAR(Channel(shaded, 16), Channel(bare, 16) / 2, 3);
}

// A 16-bit CameraRGB image through the monitor's profile agrees with Little CMS's own
// transform of the same pixels.
TEST_F(Render, SixteenBitCameraRgbMatchesLittleCmsForTheMonitorProfile)
{
    using namespace ImageProcess::ColorProfile;
    MakeView(140, 100);
    CImageDataInfo* image = Blocks16(56, 40);
    ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
    view->SetColorProfile(&CameraRGBProfile);
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    for (int monitor : {0, 1}) {
        SCOPED_TRACE(monitor);
        if (monitor != 0)
            view->SetDisplayColorContext(&GetStandardColorContext(monitor));
        Paint();
        cmsHTRANSFORM transform =
            cmsCreateTransform(CameraRGBProfile.GetHandle(), TYPE_BGR_16, GetStandardProfile(monitor).GetHandle(),
                               TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(transform, nullptr);
        for (int by = 0; by < 5; ++by)
            for (int bx = 0; bx < 7; ++bx) {
                const int x = bx * 8 + 3, y = by * 8 + 4;
                std::uint8_t expected[3];
                cmsDoTransform(transform, image->GetPixelPtr(x, y), expected, 1);
                ExpectNear(Pixel(view->m_originX + x, view->m_originY + y), expected[2], expected[1], expected[0], 2,
                           "block " + std::to_string(bx) + "," + std::to_string(by));
            }
        cmsDeleteTransform(transform);
    }
}

TEST_F(Render, ClippingMarkersShowClippedPixelsInRedAndBlue)
{
    struct Case {
        std::uint8_t bgr[3];
        int warning;
        int r, g, b; // what shows
    };
    const Case cases[] = {
        {{255, 255, 255}, 2, 255, 0, 0},   // white: highlight
        {{0, 0, 255}, 2, 255, 0, 0},       // one saturated component is enough
        {{255, 255, 255}, 1, 255, 255, 255}, // shadows only: white stays
        {{0, 0, 0}, 1, 0, 0, 255},         // black: shadow
        {{0, 0, 0}, 2, 0, 0, 0},           // highlights only: black stays
        {{0, 128, 128}, 1, -1, -1, -1},    // one dark component: not marked (not blue)
    };
    MakeView(60, 60);
    view->SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
    for (const Case& c : cases) {
        CImageDataInfo* image = Image(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                std::copy(c.bgr, c.bgr + 3, image->GetPixelPtr(x, y));
        ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
        view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        view->SetClippingWarning(c.warning);
        Paint();
        const std::uint32_t shown = Pixel(view->m_originX + 8, view->m_originY + 8);
        const std::string what = std::to_string(c.bgr[2]) + "," + std::to_string(c.bgr[1]) + "," +
                                 std::to_string(c.bgr[0]) + " warning " + std::to_string(c.warning);
        if (c.r >= 0)
            ExpectNear(shown, c.r, c.g, c.b, 2, what);
        else
            EXPECT_GT(Channel(shown, 8), 50) << what;
    }
}

TEST_F(Render, SixteenBitImagesAreDitheredAndEightBitOnesAreNot)
{
    MakeView(100, 80);
    for (int bytes : {1, 2}) {
        CImageDataInfo* image = Image(40, 30, 10, bytes);
        ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
        Paint();
        std::uint32_t enabled = 7;
        ASSERT_EQ(view->m_dispRenderer.GetDitherEffect()->GetValue(ImageProcess::D2D::DITHER_PROP_ENABLED, enabled),
                  S_OK);
        EXPECT_EQ(enabled, bytes == 2 ? 1u : 0u) << bytes;
    }
}

// Notes the update rectangle of every paint the view makes.
class PaintWatch : public CVCTRL::IImageWndTool {
public:
    PaintWatch()
    {
        m_name = "paint_watch";
        m_uniqueName = 0;
        m_eventMask = CVCTRL::kToolEventDraw;
    }
    void Draw(platform::gfx::RenderTarget*, int, int, const RECT& update, const CVCTRL::UI_METRICS*,
              const CVCTRL::COLOR_SCHEME*) override
    {
        updates.push_back(update);
    }
    std::vector<RECT> updates;
};

// The preview functions of the partial-repaint test: the region as it is, with one block of
// 24 × 16 pixels inverted at (X, Y) of the region.
template <int X, int Y>
void InvertBlockAt(CImageWnd*, CImageDataInfo* destination, const CImageDataInfo* source, double, int x, int y,
                   const CImageDataInfo*)
{
    CImageWnd::CopySourceRegion(*destination, *source, x, y);
    const int bytes = destination->channels * destination->bytesPerChannel;
    for (int row = Y; row < Y + 16; ++row)
        for (int i = X * bytes; i < (X + 24) * bytes; ++i)
            destination->GetPixelPtr(0, row)[i] = static_cast<unsigned char>(~destination->GetPixelPtr(0, row)[i]);
}
constexpr auto InvertOneBlock = &InvertBlockAt<40, 30>;
constexpr auto InvertAnotherBlock = &InvertBlockAt<100, 60>;

// A preview that changes a small part of the image repaints that part alone, and what the
// view then shows equals, bit for bit, a repaint of the whole view: through colour
// management and dither, one to one, zoomed out onto the zoomed copy, zoomed in (scaled) and
// under a transparency mask.
TEST_F(Render, APartialRepaintAfterAPreviewEqualsAWholeOne)
{
    struct Case {
        const char* name;
        int mode;
        double scale; // zoom steps: the first step of at least this scale
        bool masked;
    };
    const Case cases[] = {
        {"one to one", CVCTRL::kZoomOneToOne, 1.0, false},
        {"fit", CVCTRL::kZoomFit, 0.0, false},
        {"zoomed in", CVCTRL::kZoomStepMode, 1.5, false},
        {"one to one, masked", CVCTRL::kZoomOneToOne, 1.0, true},
        {"fit, masked", CVCTRL::kZoomFit, 0.0, true},
    };
    constexpr int kWidth = 320, kHeight = 240;
    MakeView(kWidth, kHeight);
    CImageDataInfo* image = Blocks16(700, 500);
    CImageDataInfo* source = Blocks16(700, 500);
    CImageDataInfo mask(700, 500, 1, 1);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.GetPixelPtr(x, y)[0] = static_cast<unsigned char>((x * 3 + y) % 256);
    PaintWatch watch;
    const auto shown = [&] { return Pixels(kWidth, kHeight); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->CopyRect(*image, 0, 0, 0, 0, image->width, image->height);
        ASSERT_TRUE(view->SetImage(image, source, nullptr, c.masked ? &mask : nullptr));
        view->SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
        int step = 0;
        while (c.mode == CVCTRL::kZoomStepMode && step + 1 < CVCTRL::kZoomStepCount &&
               view->GetZoomScale(CVCTRL::kZoomStepMode, &step) < c.scale)
            ++step;
        view->SetZoom(c.mode, c.mode == CVCTRL::kZoomStepMode ? &step : nullptr, nullptr);
        Settle();
        view->AddTool(&watch);
        view->m_previewCallback = InvertOneBlock;
        Paint();
        const std::vector<std::uint32_t> before = shown();

        watch.updates.clear();
        view->RunPreviewPass();
        Pump();
        ASSERT_FALSE(watch.updates.empty()) << "the preview was shown";
        const RECT update = watch.updates.back();
        EXPECT_LT((update.right - update.left) * (update.bottom - update.top), kWidth * kHeight / 4)
            << "the repaint covers the changed block, not the view";
        const std::vector<std::uint32_t> partial = shown();
        EXPECT_NE(partial, before) << "the block changed on screen";

        Paint();
        EXPECT_TRUE(partial == shown()) << "a whole repaint shows the same pixels";
        view->m_previewCallback = nullptr;
        view->RemoveTool(&watch);
        view->ClearImage(false);
    }
}

// After a change of what the view shows, the screen may hold other pixels than the image the
// preview writes into (the small copy stretched while the zoomed copies were made, the
// original while "Show before" was held), and a preview may change nothing in that image:
// its paint covers the whole view, and shows what a whole repaint shows. The preview after it
// repaints only the block it changed.
TEST_F(Render, AfterAChangeOfWhatItShowsTheNextPreviewRepaintsTheWholeView)
{
    struct Case {
        const char* name;
        int mode;
        bool showBefore; // held and let go; else the zoomed copies just made
    };
    const Case cases[] = {
        {"zoomed copies made at fit", CVCTRL::kZoomFit, false},
        {"show before let go at fit", CVCTRL::kZoomFit, true},
        {"show before let go at 1:1", CVCTRL::kZoomOneToOne, true},
    };
    constexpr int kWidth = 320, kHeight = 240;
    MakeView(kWidth, kHeight);
    CImageDataInfo* image = Blocks16(700, 500);
    CImageDataInfo* source = Blocks16(700, 500);
    CImageDataInfo* original = Blocks16(700, 500);
    // The original differs from the preview source everywhere.
    for (int y = 0; y < original->height; ++y)
        for (int x = 0; x < original->width; ++x)
            reinterpret_cast<std::uint16_t*>(original->GetPixelPtr(x, y))[1] ^= 0x8000;
    PaintWatch watch;
    const auto shown = [&] { return Pixels(kWidth, kHeight); };
    const auto wholeView = [&](const RECT& update) {
        return update.left <= 0 && update.top <= 0 && update.right >= kWidth && update.bottom >= kHeight;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->CopyRect(*image, 0, 0, 0, 0, image->width, image->height);
        ASSERT_TRUE(view->SetImage(image, source, original, nullptr));
        view->SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
        view->SetZoom(c.mode == CVCTRL::kZoomFit ? CVCTRL::kZoomOneToOne : CVCTRL::kZoomFit, nullptr, nullptr);
        Settle();
        view->AddTool(&watch);
        view->m_previewCallback = InvertOneBlock;
        view->RunPreviewPass();
        Pump();
        // The block inverted by this preview: the next one of the same settings changes nothing.
        watch.updates.clear();
        if (c.showBefore) {
            view->SetZoom(c.mode, nullptr, nullptr);
            Settle();
            view->RunPreviewPass();
            Pump();
            view->ShowOriginal(1);
            Pump();
            watch.updates.clear();
            view->ShowOriginal(0);
        } else {
            // Painted from the small copy at once; the copies are ready after it.
            view->SetZoom(c.mode, nullptr, nullptr);
            Settle();
            watch.updates.clear();
            view->RunPreviewPass();
        }
        Pump();
        ASSERT_FALSE(watch.updates.empty()) << "the preview was shown";
        EXPECT_TRUE(wholeView(watch.updates.back())) << "the repaint covers the view";
        const std::vector<std::uint32_t> previewed = shown();
        Paint();
        EXPECT_TRUE(previewed == shown()) << "a whole repaint shows the same pixels";

        // The block moved: the next preview repaints its old and new place alone.
        view->m_previewCallback = InvertAnotherBlock;
        watch.updates.clear();
        view->RunPreviewPass();
        Pump();
        ASSERT_FALSE(watch.updates.empty()) << "the second preview was shown";
        EXPECT_FALSE(wholeView(watch.updates.back())) << "the second repaint covers the changed blocks";
        view->m_previewCallback = nullptr;
        view->RemoveTool(&watch);
        view->ClearImage(false);
    }
}

// What a paint draws, from the view's geometry.
TEST_F(Render, APaintChoosesItsSourceRegionAndDestination)
{
    MakeView(300, 200);
    ASSERT_TRUE(view->SetImage(Image(400, 300), nullptr, nullptr, nullptr));
    struct Case {
        const char* name;
        int zoomedOut;
        double scale;
        float viewRect[4];
        int region[4];
        int destination[4];
    };
    // origin (7, 9), visible 150 × 100
    const Case cases[] = {
        {"one to one rounds", 0, 1.0, {10.5f, 20.4f, 150.4f, 99.6f}, {10, 20, 150, 100}, {7, 9, 150, 100}},
        {"three times from 10.5", 0, 3.0, {10.5f, 4.0f, 50.0f, 100.0f / 3}, {10, 4, 51, 34}, {5, 9, 153, 102}},
        {"twice from 3.25, halves to even", 0, 2.0, {3.25f, 0.75f, 75.0f, 50.0f}, {3, 0, 76, 51}, {7, 7, 152, 102}},
    };
    for (const Case& c : cases) {
        view->m_zoomedOut = c.zoomedOut;
        view->m_scale = c.scale;
        std::copy(c.viewRect, c.viewRect + 4, view->m_viewRect);
        view->m_originX = 7;
        view->m_originY = 9;
        view->m_visibleWidth = 150;
        view->m_visibleHeight = 100;
        const CImageWnd::RENDER_PLAN plan = view->PlanRender(true);
        EXPECT_EQ(plan.source, view->m_image) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(plan.region[i], c.region[i]) << c.name << " region " << i;
            EXPECT_EQ(plan.destination[i], c.destination[i]) << c.name << " destination " << i;
        }
    }
}

// Zoomed out, a paint never waits for the zoom-cache thread: the small copy is stretched over
// the visible area until the zoomed copy is ready, then the zoomed copy is drawn one to one.
TEST_F(Render, ZoomedOutTheSmallCopyStandsInUntilTheZoomedCopyIsReady)
{
    MakeView(300, 200);
    ASSERT_TRUE(view->SetImage(Image(1200, 900), nullptr, nullptr, nullptr));
    Settle();
    ASSERT_TRUE(view->m_zoomedOut);
    ASSERT_TRUE(view->ZoomedCopiesReady());
    CImageWnd::RENDER_PLAN plan = view->PlanRender(true);
    EXPECT_EQ(plan.source, &view->m_zoomedImage);
    EXPECT_EQ(plan.region[2], view->m_visibleWidth);
    EXPECT_EQ(plan.destination[2], view->m_visibleWidth);

    view->m_zoomCacheReady.Reset();
    EXPECT_FALSE(view->ZoomedCopiesReady());
    plan = view->PlanRender(view->ZoomedCopiesReady());
    EXPECT_EQ(plan.source, &view->m_smallImage);
    EXPECT_EQ(plan.destination[2], view->m_visibleWidth);
    EXPECT_LE(plan.region[0] + plan.region[2], view->m_smallImage.width);
    EXPECT_GE(plan.region[2], 1);
    Paint(); // draws the small copy without waiting
    view->m_zoomCacheReady.Set();
}

// Under a transparency mask the transparent part shows the chequered pattern (8-pixel squares
// at 96 DPI, 12 at 144), anchored to the image so that it moves when the view scrolls; the
// opaque part shows the image.
TEST_F(Render, TransparentPartsShowAChequeredPatternAnchoredToTheImage)
{
    struct Case {
        unsigned dpi;
        int block;
        int scroll; // added to the view's scroll offset, both axes
    };
    for (const Case& c : {Case{96, 8, 0}, Case{96, 8, 5}, Case{144, 12, 3}}) {
        const std::string what = std::to_string(c.dpi) + " dpi, scrolled " + std::to_string(c.scroll);
        SCOPED_TRACE(what);
        MakeView(200, 150, c.dpi);
        CImageDataInfo* image = Image(400, 300, 77);
        CImageDataInfo* mask = Image(400, 300); // replaced by a one-channel mask below
        ASSERT_TRUE(mask->New(400, 300, 1, 1));
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                mask->GetPixelPtr(x, y)[0] = x < 200 ? 255 : 0; // opaque left half
        ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, mask));
        view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        view->CenterOnImagePoint(200, 150);
        view->SetScrollOffset(view->m_scrollX + c.scroll, view->m_scrollY + c.scroll);
        Paint();
        const auto& entries = view->GetColorScheme()->entries;
        const std::uint32_t light = 0xD9D9D9; // 0.85 grey
        const std::uint32_t dark = static_cast<std::uint32_t>(std::lround(entries[1].r * 255)) << 16 |
                                   static_cast<std::uint32_t>(std::lround(entries[1].g * 255)) << 8 |
                                   static_cast<std::uint32_t>(std::lround(entries[1].b * 255));
        ASSERT_NE(dark, light);
        const auto imageX = [&](int cx) { return int(std::floor((cx - view->m_originX) / view->m_scale + view->m_viewRect[0])); };
        const auto imageY = [&](int cy) { return int(std::floor((cy - view->m_originY) / view->m_scale + view->m_viewRect[1])); };
        int checked = 0;
        for (int cy = 2; cy < 148; cy += 7)
            for (int cx = 2; cx < 198; cx += 5) {
                const int ix = imageX(cx), iy = imageY(cy);
                const std::string at = std::to_string(cx) + "," + std::to_string(cy);
                if (ix < 200) {
                    ExpectNear(Pixel(cx, cy), 77, iy & 0xFF, ix & 0xFF, 2, "image at " + at);
                } else {
                    const bool lightSquare = (ix / c.block + iy / c.block) % 2 == 0;
                    EXPECT_EQ(Pixel(cx, cy), lightSquare ? light : dark) << "pattern at " << at;
                    ++checked;
                }
            }
        EXPECT_GT(checked, 100);
        TearDown();
        images.clear();
    }
}

TEST_F(Render, APaintTakesTheMaskOfTheImageItDraws)
{
    MakeView(300, 200);
    CImageDataInfo* mask = Image(1200, 900);
    ASSERT_TRUE(mask->New(1200, 900, 1, 1));
    ASSERT_TRUE(view->SetImage(Image(1200, 900), nullptr, nullptr, mask));
    Settle();
    ASSERT_TRUE(view->m_zoomedOut);
    EXPECT_EQ(view->PlanRender(true).mask, &view->m_zoomedMask);
    EXPECT_EQ(view->PlanRender(false).mask, &view->m_smallMask);
    view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    EXPECT_EQ(view->PlanRender(true).mask, mask);
    ASSERT_TRUE(view->SetImage(Image(1200, 900), nullptr, nullptr, nullptr));
    EXPECT_EQ(view->PlanRender(true).mask, nullptr);
}

TEST_F(Render, TheDisplayCacheGrowsBy512AndIsReusedForSmallerRegions)
{
    MakeView(100, 80);
    CImageDataInfo* wide = Image(1400, 40, 5);
    const int small[4] = {0, 0, 1000, 30};
    ASSERT_TRUE(view->ConvertForRender(small, *wide));
    EXPECT_EQ(view->m_dispCache.width, 1024u);
    EXPECT_EQ(view->m_dispCache.height, 512u);
    const int large[4] = {50, 2, 1300, 37};
    ASSERT_TRUE(view->ConvertForRender(large, *wide));
    EXPECT_EQ(view->m_dispCache.width, 1536u);
    EXPECT_EQ(view->m_dispCacheBuilds, 2);
    ASSERT_TRUE(view->ConvertForRender(small, *wide));
    EXPECT_EQ(view->m_dispCache.width, 1536u);
    EXPECT_EQ(view->m_dispCacheBuilds, 2);
    // A 16-bit source needs a cache of 16-bit components.
    ASSERT_TRUE(view->ConvertForRender(small, *Image(1100, 40, 5, 2)));
    EXPECT_EQ(view->m_dispCache.bitsPerPixel, 64u);
    EXPECT_EQ(view->m_dispCacheBuilds, 3);
    // Outside the source: refused.
    const int outside[4] = {1300, 0, 200, 10};
    EXPECT_FALSE(view->ConvertForRender(outside, *wide));
}

// A closed photo leaves nothing of its pixels in the view: neither the zoomed and small copies
// nor the display cache and the drawing bitmaps (which the chains hold as inputs too), and the
// next photo is drawn from caches made anew.
TEST_F(Render, ClearingTheImageLetsGoOfEveryCacheAndBitmap)
{
    struct Case {
        const char* what;
        bool zoomedOut;
        bool masked;
    };
    for (const Case& c : {Case{"one to one", false, false}, Case{"zoomed out", true, false},
                          Case{"under a mask", false, true}}) {
        SCOPED_TRACE(c.what);
        MakeView(300, 200);
        CImageDataInfo* mask = nullptr;
        if (c.masked) {
            mask = Image(1200, 900);
            ASSERT_TRUE(mask->New(1200, 900, 1, 1));
            std::memset(mask->GetData(), 255, static_cast<std::size_t>(mask->stride) * mask->height);
        }
        ASSERT_TRUE(view->SetImage(Image(1200, 900, 40), nullptr, nullptr, mask));
        if (!c.zoomedOut)
            view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        Settle();
        Paint();
        ASSERT_EQ(view->m_zoomedOut, c.zoomedOut);
        ASSERT_TRUE(view->m_dispBitmap);
        ASSERT_TRUE(view->m_dispCache.object);
        ASSERT_EQ(static_cast<bool>(view->m_maskBitmap), c.masked);
        const std::weak_ptr<platform::gfx::Bitmap> shown = view->m_dispBitmap;
        const std::weak_ptr<platform::gfx::Bitmap> maskShown = view->m_maskBitmap;

        view->ClearImage(true);
        Pump();
        EXPECT_TRUE(shown.expired()) << "the drawing bitmap is still held";
        EXPECT_TRUE(maskShown.expired()) << "the mask bitmap is still held";
        EXPECT_FALSE(view->m_dispCache.object);
        EXPECT_EQ(view->m_dispCache.width, 0u);
        for (const CImageDataInfo* copy : {&view->m_zoomedImage, &view->m_zoomedPreviewSource, &view->m_zoomedMask,
                                           &view->m_smallImage, &view->m_smallMask})
            EXPECT_FALSE(copy->IsValid());

        ASSERT_TRUE(view->SetImage(Image(1200, 900, 90), nullptr, nullptr, nullptr));
        view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        view->CenterOnImagePoint(600, 450);
        Settle();
        Paint();
        ASSERT_TRUE(view->m_dispBitmap);
        const int ix = static_cast<int>(std::floor((150 - view->m_originX) / view->m_scale + view->m_viewRect[0]));
        const int iy = static_cast<int>(std::floor((100 - view->m_originY) / view->m_scale + view->m_viewRect[1]));
        ExpectNear(Pixel(150, 100), 90, iy & 0xFF, ix & 0xFF, 2, "the next photo");
        TearDown();
        images.clear();
    }
}

// The copy keeps the stored component order and makes every pixel opaque; one channel becomes
// grey. The region ends at the image's right edge, so that its last pixel is the last of its
// row in memory and a row is long enough for whole groups of pixels and a tail.
TEST_F(Render, TheCacheCopyKeepsComponentsAndMakesPixelsOpaque)
{
    MakeView(100, 80);
    struct Case {
        int channels;
        int bytes;
    };
    constexpr int kWidth = 23, kHeight = 5;
    for (Case c : {Case{3, 1}, Case{4, 1}, Case{1, 1}, Case{3, 2}, Case{4, 2}, Case{1, 2}}) {
        const std::string what = std::to_string(c.channels) + "x" + std::to_string(c.bytes);
        CImageDataInfo image;
        ASSERT_TRUE(image.New(kWidth, kHeight, c.channels, c.bytes));
        const auto value = [&](int x, int y, int k) { return 10 * x + y + 3 * k; };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < c.channels; ++k) {
                    const int v = value(x, y, k);
                    if (c.bytes == 1)
                        image.GetPixelPtr(x, y)[k] = static_cast<std::uint8_t>(v);
                    else
                        reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y))[k] = static_cast<std::uint16_t>(v * 257);
                }
        const int region[4] = {2, 1, kWidth - 2, 4};
        ASSERT_TRUE(view->ConvertForRender(region, image)) << what;
        CWICLockedBitmapData lock;
        ASSERT_EQ(view->m_dispCache.LockRect(lock), S_OK);
        int wrong = 0;
        for (int y = 0; y < region[3]; ++y)
            for (int x = 0; x < region[2]; ++x)
                for (int k = 0; k < 4; ++k) {
                    const int sx = x + region[0], sy = y + region[1];
                    const int expected = k == 3 ? 255 : value(sx, sy, c.channels == 1 ? 0 : k) % 256;
                    const int actual =
                        c.bytes == 1 ? lock.data[y * lock.stride + x * 4 + k]
                                     : reinterpret_cast<const std::uint16_t*>(lock.data + y * lock.stride)[x * 4 + k] / 257;
                    if (actual != expected && wrong++ < 5)
                        ADD_FAILURE() << what << " at " << x << "," << y << " component " << k << ": " << actual
                                      << " for " << expected;
                }
        EXPECT_EQ(wrong, 0) << what;
    }
}

TEST_F(Render, ImagesOfFloatChannelsAreNotShown)
{
    MakeView(100, 80);
    CImageDataInfo floats;
    ASSERT_TRUE(floats.New(20, 20, 3, 4));
    EXPECT_FALSE(view->SetImage(&floats, nullptr, nullptr, nullptr));
    EXPECT_FALSE(view->HasImage());
    ASSERT_TRUE(view->SetImage(Image(20, 20), nullptr, nullptr, nullptr));
    EXPECT_FALSE(view->UpdateImage(&floats, nullptr, nullptr));
}

} // namespace
} // namespace viewtest

namespace viewtest {
namespace {

// The program zooms onto a face by itself (ZoomToRect); a face at the photo's right or bottom
// edge leaves the view scrolled to the edge, where at 3:1 or 6:1 the far side of the visible
// part lies a hair past the image in float arithmetic. The view still shows the photo there.
TEST_F(Render, AZoomOntoARectangleAtThePicturesEdgeShowsThePicture)
{
    const struct {
        const char* name;
        int rect[4];
        double scale;
    } cases[] = {
        {"bottom right at 6:1", {951, 661, 45, 35}, 6},
        {"bottom right at 3:1", {911, 629, 85, 67}, 3},
        {"right edge at 3:1", {911, 300, 85, 67}, 3},
        {"bottom edge at 6:1", {400, 661, 45, 35}, 6},
    };
    MakeView(300, 240);
    CImageDataInfo* image = Image(996, 696, 77);
    ASSERT_TRUE(view->SetImage(image, nullptr, nullptr, nullptr));
    Settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetZoom(CVCTRL::kZoomFit, nullptr, nullptr);
        int rect[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        view->ZoomToRect(rect);
        ASSERT_DOUBLE_EQ(view->m_scale, c.scale);
        Paint();
        for (POINT p : {POINT{150, 120}, POINT{20, 20}, POINT{view->m_originX + view->m_visibleWidth - 2,
                                                                view->m_originY + view->m_visibleHeight - 2}}) {
            const int u = static_cast<int>((p.x - view->m_originX) / view->m_scale + view->m_viewRect[0]);
            const int v = static_cast<int>((p.y - view->m_originY) / view->m_scale + view->m_viewRect[1]);
            // blue = x, green = y, red = the seed
            ExpectNear(Pixel(p.x, p.y), 77, v & 0xFF, u & 0xFF, 1, std::to_string(p.x) + "," + std::to_string(p.y));
        }
    }
}

} // namespace
} // namespace viewtest
