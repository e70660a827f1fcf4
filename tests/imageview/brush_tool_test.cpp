// The brush, its stroke engine and the pair brush on headless views: radii, stamps, the blend
// table, the pixel walk, stamp spacing, strokes fed through the injected pointer hook, the
// modifier keys, the canvas operations, and the threads' lifetime.
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "imageview/pair_brush_tool.h"
#include "platform/window/image_cursor.h"
#include "platform/window/input.h"
#include "platform/window/mouse_hook.h"
#include "test_photo.h"
#include "tests/support/test_support.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

using CVCTRL::IMGWND_TOOL::CBrushTool;
using CVCTRL::IMGWND_TOOL::CPairBrushTool;

std::uint16_t MaskValue(const CSelectedRegion& region, int x, int y)
{
    return reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(x - region.x, y - region.y))[0];
}

void SetMaskValue(CSelectedRegion& region, int x, int y, std::uint16_t value)
{
    reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(x - region.x, y - region.y))[0] = value;
}

// Waits (up to 10 s) for the condition.
template <class Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 10000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// What the preview callback was asked to render.
struct Rendered {
    std::mutex lock;
    std::vector<IntRect> areas;
};
Rendered g_rendered;

// Marks the destination where the mask is set: every channel becomes the mask's top byte.
void RenderMask(CBrushTool*, CImageDataInfo* destination, const CImageDataInfo*, CSelectedRegion* mask, int left,
                int top)
{
    {
        std::lock_guard<std::mutex> hold(g_rendered.lock);
        g_rendered.areas.push_back({left, top, left + destination->width, top + destination->height});
    }
    for (int y = 0; y < destination->height; ++y)
        for (int x = 0; x < destination->width; ++x) {
            const std::uint16_t m = MaskValue(*mask, x, y);
            if (m == 0)
                continue;
            unsigned char* p = destination->GetPixelPtr(x, y);
            for (int c = 0; c < 3; ++c) {
                if (destination->bytesPerChannel == 2)
                    reinterpret_cast<std::uint16_t*>(p)[c] = m;
                else
                    p[c] = static_cast<unsigned char>(m >> 8);
            }
        }
}

class Brush : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The pointer tracker and the stroke thread wait on the real clock.
        platform::SetClockForTesting(oldClock_);
        platform::SetMonitors({{"WIDE", {0, 0, 1920, 1080}, {0, 0, 1920, 1050}, true, 96, ""}});
        std::lock_guard<std::mutex> hold(g_rendered.lock);
        g_rendered.areas.clear();
    }
    void TearDown() override
    {
        if (view)
            view->RemoveAllTools();
        ViewTest::TearDown();
    }
    // A 400 × 300 view of the image at one to one with the brush attached and an empty canvas.
    void SetUpView(CImageDataInfo* image, int zoom = CVCTRL::kZoomOneToOne)
    {
        MakeView(400, 300);
        // The view shows an image of its own, sharing the photo's pixels until it is drawn
        // into, as the make-over's does; the photo stays the preview source the brush reads.
        auto display = std::make_unique<CImageDataInfo>();
        ASSERT_TRUE(display->ShareStorage(*image));
        images.push_back(std::move(display));
        ASSERT_TRUE(view->SetImage(images.back().get(), image, nullptr, nullptr));
        view->SetZoom(zoom, nullptr, nullptr);
        Settle();
        tool.m_notifyWnd = host.m_hWnd;
        view->AddTool(&tool);
        tool.SetRegion(nullptr);
        Pump();
    }
    void WaitForStamps()
    {
        ASSERT_TRUE(Eventually([&] {
            life_lock stroke(tool.m_strokeLock);
            life_lock parameters(tool.m_paramLock);
            return tool.m_builtStamp == tool.m_requestedStamp && tool.m_stamp.IsValid();
        }));
    }
    POINT Screen(POINT client)
    {
        platform::ClientToScreen(view->m_hWnd, client);
        return client;
    }
    POINT ClientOf(int x, int y) const
    {
        return {static_cast<int>(std::lround((x - view->m_viewRect[0]) * view->m_scale + view->m_originX)),
                static_cast<int>(std::lround((y - view->m_viewRect[1]) * view->m_scale + view->m_originY))};
    }
    // A press at the first point, moves through the others, a release at the last: the
    // positions reach the brush through the injected pointer hook.
    void Stroke(const std::vector<POINT>& path)
    {
        tool.OnLButtonDown(0, path.front());
        ASSERT_TRUE(Eventually([] { return platform::MouseHookCountForTesting() > 0; }));
        for (std::size_t i = 1; i < path.size(); ++i)
            platform::InjectMouseEvent(platform::MouseHookEvent::Move, Screen(path[i]));
        platform::InjectMouseEvent(platform::MouseHookEvent::LeftButtonUp, Screen(path.back()));
        // The tracker has seen every move once it let its hook go.
        ASSERT_TRUE(Eventually([] { return platform::MouseHookCountForTesting() == 0; }));
        tool.OnLButtonUp(0, path.back());
    }
    std::vector<WPARAM> Notes() const
    {
        std::vector<WPARAM> codes;
        for (const auto& [code, value] : host.toolNotes)
            if (code >= CVCTRL::kToolChanged)
                codes.push_back(code);
        return codes;
    }

    CPairBrushTool tool; // outlives TearDown's removal
};

TEST_F(Brush, RadiiFollowTheMonitorAndTheScale)
{
    SetUpView(Image(800, 600, 0, 2));
    struct Case {
        int size, feather, zoom;
        double r, R;
    } cases[] = {
        {20, 100, CVCTRL::kZoomOneToOne, 10.8, 21.6},
        {20, 100, CVCTRL::kZoomFit, 10.8, 21.6},
        {100, 0, CVCTRL::kZoomOneToOne, 135, 135},
        {50, 50, CVCTRL::kZoomOneToOne, 27, 40.5},
    };
    for (const Case& c : cases) {
        view->SetZoom(c.zoom, nullptr, nullptr);
        Settle();
        ASSERT_EQ(view->m_scale < 1.0, c.zoom == CVCTRL::kZoomFit);
        const double scale = view->m_scale;
        tool.m_paintSetting.size = c.size;
        tool.m_paintSetting.feather = c.feather;
        tool.UpdateBrush();
        EXPECT_NEAR(tool.m_cursorInner, c.r, 1e-9) << c.size;
        EXPECT_NEAR(tool.m_cursorOuter, c.R, 1e-9) << c.size;
        EXPECT_NEAR(tool.m_innerRadius, c.r / scale, 1e-9) << c.size;
        EXPECT_NEAR(tool.m_outerRadius, c.R / scale, 1e-9) << c.size;
        life_lock hold(tool.m_paramLock);
        EXPECT_NEAR(tool.m_requestedStamp.outer, c.R / scale, 1e-9);
        EXPECT_NEAR(tool.m_requestedZoomedStamp.outer, scale < 1 ? c.R : c.R / scale, 1e-9) << "view pixels zoomed out";
        // The cursor: size ceil(2 max(7, R) + 3), odd; the hot spot at its centre.
        platform::CURSOR_IMAGE image;
        ASSERT_TRUE(platform::GetCursorImage(tool.m_cursor, image));
        int side = static_cast<int>(std::ceil(2 * std::max(7.0, c.R) + 3));
        side += side % 2 == 0;
        EXPECT_EQ(image.width, side);
        EXPECT_EQ(image.hotX, side / 2);
    }
}

TEST(BrushStamp, ValuesAcrossTheStamp)
{
    struct Case {
        double inner, outer;
        int opacity;
        int distance; // along a row from the centre
        std::uint16_t value;
    } cases[] = {
        {10, 10, 50, 0, 8192},    {10, 10, 50, 10, 8192},    {10.2, 10.2, 50, 11, 0},
        {10, 20, 100, 0, 65535},  {10, 20, 100, 10, 16384},  {10, 20, 100, 19, 164},
        {10, 20, 100, 20, 0},     {10, 15, 100, 5, 65535},   {10, 15, 100, 10, 16384},
        {4.5, 9.2, 100, 9, 30},    {10, 10, 0, 0, 0},         {10, 10, 100, 3, 65535},
    };
    for (const Case& c : cases) {
        CSelectedRegion stamp;
        const int R = CBrushTool::CreateBrushRegion(stamp, c.inner, c.outer, c.opacity);
        ASSERT_EQ(R, static_cast<int>(std::ceil(c.outer)));
        EXPECT_EQ(stamp.x, -R);
        EXPECT_EQ(stamp.mask.width, 2 * R + 1);
        EXPECT_EQ(MaskValue(stamp, c.distance, 0), c.value) << c.inner << "/" << c.outer << " at " << c.distance;
        EXPECT_EQ(MaskValue(stamp, 0, -c.distance), c.value) << "symmetric";
        EXPECT_EQ(MaskValue(stamp, -R, -R), 0) << "corner";
    }
}

TEST(BrushBlend, PaintEraseFlowAndAutoMaskThresholds)
{
    // A one-pixel stamp of weight w over one canvas pixel of a grey image (luma = grey value
    // in 16-bit units, chroma 0); the colour range is a luma range around 30000 (16-bit) or
    // 25700 (8-bit, grey 100) with chroma 0 unless a case moves it.
    struct Case {
        const char* name;
        int bytes;
        int grey; // 8-bit or 16-bit value
        std::uint16_t before, w;
        int erase, flow;
        bool ranged;
        int chromaOffset; // the range's chroma lies this far above 0
        std::uint16_t after;
    } cases[] = {
        {"paint full", 2, 30000, 0, 65535, 0, 100, false, 0, 65535},
        {"paint half weight", 2, 30000, 0, 32768, 0, 100, false, 0, 32768},
        {"flow 50 raises low values", 2, 30000, 0, 65535, 0, 50, false, 0, 32767},
        {"flow 50 lowers high values", 2, 30000, 65535, 65535, 0, 50, false, 0, 32767},
        {"erase ignores the flow", 2, 30000, 65535, 65535, 1, 30, false, 0, 0},
        {"erase with auto mask goes to 45875", 2, 30000, 65535, 65535, 1, 30, true, 0, 45875},
        {"luma inside the range", 2, 30000, 0, 65535, 0, 100, true, 0, 65535},
        {"luma 3276 outside: full", 2, 33276, 0, 65535, 0, 100, true, 0, 65535},
        {"luma 3277 outside: falling", 2, 33277, 0, 65535, 0, 100, true, 0, 65526},
        {"luma 7000 outside", 2, 37000, 0, 65535, 0, 100, true, 0, 33616},
        {"luma 10922 outside: nothing", 2, 40922, 1000, 65535, 0, 100, true, 0, 1000},
        {"luma 10923 outside: left alone", 2, 40923, 1000, 65535, 0, 100, true, 0, 1000},
        {"chroma 327 outside: full", 2, 30000, 0, 65535, 0, 100, true, 327, 65535},
        {"chroma 328 outside: less", 2, 30000, 0, 65535, 0, 100, true, 328, 65491},
        {"chroma 1820 outside: nothing", 2, 30000, 0, 65535, 0, 100, true, 1820, 0},
        {"chroma 1821 outside: left alone", 2, 30000, 77, 65535, 0, 100, true, 1821, 77},
        {"8 bits: 12 steps (3084) outside: full", 1, 112, 0, 65535, 0, 100, true, 0, 65535},
        {"8 bits: 13 steps (3341) outside: falling", 1, 113, 0, 65535, 0, 100, true, 0, 64977},
        {"8 bits: 43 steps (11051) outside: left alone", 1, 143, 5, 65535, 0, 100, true, 0, 5},
        {"8 bits without a range", 1, 143, 0, 65535, 0, 100, false, 0, 65535},
    };
    for (const Case& c : cases) {
        CImageDataInfo image;
        ASSERT_TRUE(image.New(4, 4, 3, c.bytes));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                for (int k = 0; k < 3; ++k) {
                    unsigned char* p = image.GetPixelPtr(x, y);
                    if (c.bytes == 2)
                        reinterpret_cast<std::uint16_t*>(p)[k] = static_cast<std::uint16_t>(c.grey);
                    else
                        p[k] = static_cast<unsigned char>(c.grey);
                }
        CSelectedRegion canvas, stamp;
        ASSERT_TRUE(canvas.Create(0, 0, 4, 4, c.before));
        ASSERT_TRUE(stamp.Create(1, 2, 1, 1, c.w));
        const int centre = c.bytes == 2 ? 30000 : 25700;
        const std::int32_t lo[4] = {centre, c.chromaOffset, c.chromaOffset, 0};
        const std::int32_t hi[4] = {centre, c.chromaOffset, c.chromaOffset, 0};
        CBrushTool::PaintRegion(canvas, stamp, c.erase, c.flow, image, c.ranged ? lo : nullptr,
                                c.ranged ? hi : nullptr);
        EXPECT_EQ(MaskValue(canvas, 1, 2), c.after) << c.name;
        EXPECT_EQ(MaskValue(canvas, 2, 2), c.before) << c.name << ": outside the stamp";
    }
    // A stamp off the image or off the canvas changes nothing.
    CImageDataInfo image;
    ASSERT_TRUE(image.New(4, 4, 3, 2));
    CSelectedRegion canvas, stamp;
    ASSERT_TRUE(canvas.Create(0, 0, 4, 4, 0));
    ASSERT_TRUE(stamp.Create(-3, 5, 2, 2, 65535));
    CBrushTool::PaintRegion(canvas, stamp, 0, 100, image, nullptr, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(MaskValue(canvas, x, y), 0);
}

TEST(BrushWalk, FourConnectedPathsBetweenPoints)
{
    struct Case {
        POINT from, to;
        std::vector<POINT> exact; // empty: only the shape is checked
    } cases[] = {
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{2, 3}, {2, 0}, {{2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}}},
        {{0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}}},
        {{0, 0}, {2, 2}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}},
        {{10, 10}, {-7, 3}, {}},
        {{-4, 9}, {3, -20}, {}},
        {{100, 0}, {0, 99}, {}},
    };
    for (const Case& c : cases) {
        std::vector<POINT> path{{99, 99}};
        CBrushTool::RasterizeLine(c.from, c.to, path);
        path.erase(path.begin());
        const std::size_t expected = std::abs(c.to.x - c.from.x) + std::abs(c.to.y - c.from.y) + 1;
        ASSERT_EQ(path.size(), expected) << c.from.x << "," << c.from.y;
        EXPECT_EQ(path.front().x, c.from.x);
        EXPECT_EQ(path.back().x, c.to.x);
        EXPECT_EQ(path.back().y, c.to.y);
        for (std::size_t i = 1; i < path.size(); ++i) {
            EXPECT_EQ(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 1);
            // Never further than a pixel from the exact line.
            const double dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
            const double off = std::abs(dy * (path[i].x - c.from.x) - dx * (path[i].y - c.from.y)) /
                               std::sqrt(dx * dx + dy * dy);
            EXPECT_LE(off, 1.0);
        }
        for (std::size_t i = 0; i < c.exact.size(); ++i) {
            EXPECT_EQ(path[i].x, c.exact[i].x) << i;
            EXPECT_EQ(path[i].y, c.exact[i].y) << i;
        }
    }
}

TEST_F(Brush, StampsComeEveryQuarterOfTheOuterRadius)
{
    SetUpView(Image(400, 300, 0, 2));
    WaitForStamps();
    life_lock stroke(tool.m_strokeLock); // the stamp thread stays out
    CBrushTool::CreateBrushRegion(tool.m_stamp, 20, 40, 100);
    tool.m_outerRadius = 40;
    struct Case {
        const char* name;
        POINT from, to;
        std::int64_t stamps;
    } cases[] = {
        {"one point", {50, 50}, {50, 50}, 1},
        {"100 pixels across: every 10 steps", {50, 50}, {150, 50}, 11},
        {"9 pixels: only the first", {50, 50}, {59, 50}, 1},
        {"a diagonal of 20 steps", {50, 50}, {60, 60}, 3},
    };
    for (const Case& c : cases) {
        std::vector<POINT> path;
        CBrushTool::RasterizeLine(Screen(ClientOf(c.from.x, c.from.y)), Screen(ClientOf(c.to.x, c.to.y)), path);
        tool.m_lastPoint = {CBrushTool::kNoPoint, CBrushTool::kNoPoint};
        tool.m_stepCounter = 0;
        tool.BeginStroke(ClientOf(c.from.x, c.from.y)); // fixes the client origin
        const std::int64_t before = tool.m_stampsPlaced;
        tool.ProcessSpline(path.data(), path.size());
        EXPECT_EQ(tool.m_stampsPlaced - before, c.stamps) << c.name;
        tool.m_tracker.stop.set();
        tool.m_strokeActive = 0;
    }
}

TEST_F(Brush, AClickPaintsExactlyOneStampAndAStrokeFollowsThePointer)
{
    CImageDataInfo* photo = Image(400, 300, 0, 2);
    SetUpView(photo);
    CImageDataInfo& display = *view->m_image;
    tool.m_previewCallback = &RenderMask;
    tool.m_previewEnabled = 0; // the renders of the stroke alone
    WaitForStamps();
    host.toolNotes.clear();
    const POINT click = ClientOf(100, 100);
    // The host's preview wrote the display already: it shares the photo's pixels again.
    ASSERT_TRUE(display.ShareStorage(*photo));
    Stroke({click});
    EXPECT_EQ(tool.m_stampsPlaced, 1);
    // The render went into pixels of the display's own: the photo has none of it.
    EXPECT_FALSE(display.SharesStorage());
    const auto unchanged = viewtest::MakeImage(400, 300, 0, 2);
    EXPECT_TRUE(viewtest::SamePixels(*photo, *unchanged));
    EXPECT_NE(std::memcmp(display.GetPixelPtr(100, 100), photo->GetPixelPtr(100, 100), 6), 0);
    const CSelectedRegion& canvas = tool.CurrentCanvas()->canvas;
    EXPECT_EQ(MaskValue(canvas, 100, 100), 65535);
    EXPECT_EQ(MaskValue(canvas, 150, 100), 0);
    EXPECT_EQ(tool.CurrentCanvas()->modified, 1);
    EXPECT_EQ(Notes(), (std::vector<WPARAM>{103, 104}));
    // The change was rendered once, the stamp's rectangle alone, into the display image.
    const int R = static_cast<int>(std::ceil(tool.m_outerRadius));
    {
        std::lock_guard<std::mutex> hold(g_rendered.lock);
        ASSERT_EQ(g_rendered.areas.size(), 1u);
        EXPECT_EQ(g_rendered.areas[0], (IntRect{100 - R, 100 - R, 101 + R, 101 + R}));
        g_rendered.areas.clear();
    }

    // A drag from (50, 200) to (250, 200): painted along the way, stamps about every
    // quarter outer radius.
    std::vector<POINT> path;
    for (int x = 50; x <= 250; x += 7)
        path.push_back(ClientOf(x, 200));
    const std::int64_t before = tool.m_stampsPlaced;
    Stroke(path);
    for (int x = 50; x <= 240; x += 10)
        EXPECT_GT(MaskValue(canvas, x, 200), 60000) << x;
    EXPECT_EQ(MaskValue(canvas, 150, 150), 0);
    const std::int64_t stamps = tool.m_stampsPlaced - before;
    const double g = tool.m_outerRadius / 4;
    EXPECT_GE(stamps, static_cast<std::int64_t>(200 / g));
    EXPECT_LE(stamps, static_cast<std::int64_t>(200 / g) + 30);
    std::lock_guard<std::mutex> hold(g_rendered.lock);
    for (const IntRect& area : g_rendered.areas) {
        EXPECT_GE(area.left, 50 - R);
        EXPECT_LE(area.right, 251 + R);
        EXPECT_GE(area.top, 200 - R);
        EXPECT_LE(area.bottom, 201 + R);
    }
}

TEST_F(Brush, AltAndShiftSwitchTheRecordsAndAutoMask)
{
    SetUpView(Image(400, 300, 0, 2));
    platform::SetFocus(view->m_hWnd);
    const auto key = [&](UINT k, bool down) {
        platform::InputKey(k, down, 0);
        Pump();
        tool.OnTimer(CBrushTool::kKeyTimer);
    };
    struct Step {
        const char* name;
        std::function<void()> action;
        bool eraser;
        bool autoMask;
    } steps[] = {
        {"start: paint", [] {}, false, false},
        {"eraser chosen", [&] { tool.UseEraser(); }, true, false},
        {"Alt held: paint", [&] { key(VK_MENU, true); }, false, false},
        {"Alt released: eraser", [&] { key(VK_MENU, false); }, true, false},
        {"Alt held again: paint", [&] { key(VK_MENU, true); }, false, false},
        {"eraser chosen while Alt is held", [&] { tool.UseEraser(); }, true, false},
        {"Alt released: paint", [&] { key(VK_MENU, false); }, false, false},
        {"Shift held: auto mask", [&] { key(VK_SHIFT, true); }, false, true},
        {"Shift released", [&] { key(VK_SHIFT, false); }, false, false},
    };
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(tool.m_currentSetting == &tool.m_eraserSetting, s.eraser) << s.name;
        EXPECT_EQ(tool.m_currentSetting->erase, s.eraser ? 1 : 0) << s.name;
        EXPECT_EQ(tool.AutoMask(), s.autoMask) << s.name;
    }
    EXPECT_EQ(tool.m_paintSetting.auto_mask, 0);
    // The wheel changes only the record in force.
    tool.UseEraser();
    EXPECT_EQ(tool.OnMouseWheel(0, 120, {0, 0}), 1);
    EXPECT_EQ(tool.m_eraserSetting.size, 22);
    EXPECT_EQ(tool.m_paintSetting.size, 20);
    EXPECT_EQ(tool.OnMouseWheel(0, 0, {0, 0}), 1) << "zero counts as down";
    EXPECT_EQ(tool.m_eraserSetting.size, 20);
    EXPECT_EQ(tool.OnMouseWheel(MK_SHIFT, -120, {0, 0}), 1);
    EXPECT_EQ(tool.m_eraserSetting.feather, 98);
    EXPECT_EQ(tool.OnMouseWheel(MK_CONTROL, 120, {0, 0}), 0);
}

TEST_F(Brush, CanvasSetUpResetAndExchange)
{
    SetUpView(Image(200, 100, 0, 2));
    CSelectedRegion part;
    ASSERT_TRUE(part.Create(150, 80, 100, 50, 40000));
    tool.SetRegion(&part);
    const CSelectedRegion& canvas = tool.CurrentCanvas()->canvas;
    ASSERT_EQ(canvas.mask.width, 200);
    ASSERT_EQ(canvas.mask.height, 100);
    EXPECT_EQ(MaskValue(canvas, 150, 80), 40000);
    EXPECT_EQ(MaskValue(canvas, 199, 99), 40000);
    EXPECT_EQ(MaskValue(canvas, 149, 80), 0);
    // Reset without a stroke keeps the canvas; after one, the region comes back.
    SetMaskValue(tool.CurrentCanvas()->canvas, 10, 10, 123);
    tool.Reset();
    EXPECT_EQ(MaskValue(canvas, 10, 10), 123);
    tool.CurrentCanvas()->modified = 1;
    tool.Reset();
    EXPECT_EQ(MaskValue(canvas, 10, 10), 0);
    EXPECT_EQ(tool.CurrentCanvas()->modified, 0);
    // SetMask exchanges the masks: undo and redo.
    CSelectedRegion before;
    ASSERT_TRUE(before.Create(0, 0, 200, 100, 7));
    tool.SetMask(before);
    EXPECT_EQ(MaskValue(tool.CurrentCanvas()->canvas, 10, 10), 7);
    EXPECT_EQ(MaskValue(before, 150, 80), 40000);
}

TEST_F(Brush, DetachEndsEveryThreadEvenDuringAStroke)
{
    SetUpView(Image(200, 100, 0, 2));
    WaitForStamps();
    EXPECT_TRUE(tool.m_strokeThread.Started());
    EXPECT_TRUE(tool.m_stampThread.Started());
    // A stroke that the button's release never ends: the detach ends it and its threads.
    tool.OnLButtonDown(0, ClientOf(50, 50));
    ASSERT_TRUE(Eventually([&] { return tool.m_strokeTaken.IsSet(); }));
    view->RemoveTool(&tool);
    EXPECT_FALSE(tool.m_strokeThread.Started());
    EXPECT_FALSE(tool.m_stampThread.Started());
    EXPECT_EQ(tool.m_stampThreadRunning, 0);
    EXPECT_EQ(platform::MouseHookCountForTesting(), 0u);
    EXPECT_FALSE(tool.CurrentCanvas()->canvas.IsValid()) << "the canvas does not survive a detach";
    EXPECT_EQ(tool.m_cursor, 0u);
    // The release that comes afterwards does not wait for the threads that are gone.
    tool.EndStroke();
    EXPECT_EQ(tool.m_strokeActive, 0);
    // Attached again, it paints again.
    view->AddTool(&tool);
    tool.SetRegion(nullptr);
    WaitForStamps();
    Stroke({ClientOf(60, 60)});
    EXPECT_GT(MaskValue(tool.CurrentCanvas()->canvas, 60, 60), 0);
}

// A stroke with auto mask down the edge of the astronaut's cheek, at 16 bits: its stamps reach
// over the grey backdrop, which stays unpainted, while the cheek is painted.
TEST_F(Brush, AutoMaskPaintsTheCheekAndLeavesTheBackdrop)
{
    CImageDataInfo* photo = Image(1, 1);
    ASSERT_TRUE(LoadPngPhoto(testsupport::PhotoFixture("astronaut.png"), *photo, 2));
    tool.m_paintSetting.size = 23; // outer radius about 25 pixels at one to one
    tool.m_paintSetting.auto_mask = 1;
    tool.m_previewCallback = &RenderMask;
    tool.m_previewEnabled = 0; // the renders of the stroke alone
    SetUpView(photo);
    view->CenterOnImagePoint(256, 140);
    Settle();
    tool.OnZoomChanged();
    WaitForStamps();
    ASSERT_GT(tool.m_outerRadius, 20);
    std::vector<POINT> path;
    for (int y = 122; y <= 150; y += 2)
        path.push_back(ClientOf(250, y));
    Stroke(path);
    const CSelectedRegion& canvas = tool.CurrentCanvas()->canvas;
    EXPECT_GT(MaskValue(canvas, 250, 130), 30000) << "the cheek";
    EXPECT_GT(MaskValue(canvas, 252, 145), 30000) << "the cheek";
    // The backdrop inside the stamps' reach.
    for (const POINT p : {POINT{268, 140}, POINT{272, 150}, POINT{266, 155}, POINT{274, 138}})
        EXPECT_EQ(MaskValue(canvas, p.x, p.y), 0) << p.x << "," << p.y;
    std::lock_guard<std::mutex> hold(g_rendered.lock);
    ASSERT_FALSE(g_rendered.areas.empty());
    const int R = static_cast<int>(std::ceil(tool.m_outerRadius));
    for (const IntRect& area : g_rendered.areas) {
        EXPECT_GE(area.left, 250 - R);
        EXPECT_LE(area.right, 251 + R);
        EXPECT_GE(area.top, 122 - R);
        EXPECT_LE(area.bottom, 151 + R);
    }
}

} // namespace
} // namespace viewtest
