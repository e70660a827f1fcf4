#include "uiframework/base_wnd.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/window/shell_window.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using windowtest::CountingWnd;
using windowtest::FrameworkWindowTest;

using BaseWnd = FrameworkWindowTest;

TEST_F(BaseWnd, DeferredRedrawsFromAnyThreadCollapseIntoOnePaint)
{
    CountingWnd w;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    Pump();
    const int before = w.paints;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(RedrawWnd(w.m_hWnd, false, nullptr, true));
    });
    worker.join();
    for (int i = 0; i < 5; ++i)
        RedrawWnd(w.m_hWnd, false, nullptr, true);
    Pump();
    EXPECT_EQ(w.paints, before + 1);
    const HWND gone = w.m_hWnd;
    w.DestroyWindow();
    EXPECT_FALSE(RedrawWnd(gone, true, nullptr, true));
    EXPECT_FALSE(IsDpiChanging(gone));
}

TEST_F(BaseWnd, FirstSizingOnAHighDpiMonitorAsksForTheDpiChange)
{
    TwoMonitors();
    CountingWnd w;
    ASSERT_TRUE(w.CreateWnd(0, {0, 0, 0, 0}, "w", 0, 0));
    EXPECT_EQ(w.GetMetrics()->dpiX, 96u);
    platform::MoveWindow(w.m_hWnd, 1100, 100, 200, 100, true);
    RECT rect;
    platform::GetWindowRect(w.m_hWnd, rect);
    EXPECT_EQ(rect, (RECT{1100, 100, 1400, 250}));
    EXPECT_EQ(w.GetMetrics()->dpiX, 144u);
    ASSERT_FALSE(w.layouts.empty());
    EXPECT_EQ(w.layouts.back().width, 300);
    EXPECT_EQ(w.layouts.back().height, 150);
    EXPECT_EQ(w.layouts.back().dpi, 144u);
    EXPECT_EQ(w.clientSize.cx, 300);
}

TEST_F(BaseWnd, DpiChangeToTheSameDpiAnswersOneAndANewDpiOnTheSameRectangleStillLaysOut)
{
    CountingWnd w;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    RECT same{10, 10, 210, 110};
    EXPECT_EQ(w.SendMessage(WM_DPICHANGED, MAKELPARAM(96, 96), reinterpret_cast<LPARAM>(&same)), 1);
    w.layouts.clear();
    EXPECT_EQ(w.SendMessage(WM_DPICHANGED, MAKELPARAM(120, 120), reinterpret_cast<LPARAM>(&same)), 0);
    ASSERT_EQ(w.layouts.size(), 1u);
    EXPECT_EQ(w.layouts[0].dpi, 120u);
    EXPECT_FALSE(IsDpiChanging(w.m_hWnd));
}

TEST_F(BaseWnd, ChildrenShareTheTopLevelContextAndInheritColourAndFont)
{
    CountingWnd top;
    top.colorIndex = 7;
    top.fontIndex = 2; // taken over by children made after it
    ASSERT_TRUE(top.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "top", 0, 0));
    top.fontIndex = 2;
    CountingWnd child;
    ASSERT_TRUE(child.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, "child", top.m_hWnd, 5));
    EXPECT_EQ(child.context, &top.ownContext);
    EXPECT_EQ(child.colorIndex, 7);
    EXPECT_EQ(child.fontIndex, 2);
    EXPECT_EQ(child.GetTopLevelWnd(), &top);
    EXPECT_EQ(GetDisplayContext(&child), &top.ownContext);

    // A child of a plain window keeps its own 96-DPI context.
    platform::appkit::CWnd plain;
    ASSERT_TRUE(platform::appkit::RegisterWndClass("PlainFrameWnd", 0, IDC_ARROW));
    ASSERT_TRUE(plain.CreateEx(0, "PlainFrameWnd", "", WS_VISIBLE, {300, 10, 400, 110}, 0, 0));
    CountingWnd orphan;
    ASSERT_TRUE(orphan.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, "", plain.m_hWnd, 1));
    EXPECT_EQ(orphan.context, nullptr);
    EXPECT_EQ(orphan.GetMetrics()->dpiX, 96u);
    EXPECT_EQ(orphan.colorIndex, 18);
}

TEST_F(BaseWnd, PaintsItsSchemeColourAndVeilsDisabledChildrenButNeverTheTopLevel)
{
    CountingWnd top;
    top.colorIndex = 0;
    top.dimWhenDisabled = 1;
    ASSERT_TRUE(top.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "top", 0, 0));
    CountingWnd panel;
    panel.colorIndex = 1;
    panel.dimWhenDisabled = 1;
    ASSERT_TRUE(panel.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, "panel", top.m_hWnd, 1));
    CountingWnd control;
    control.colorIndex = 2;
    control.dimWhenDisabled = 1;
    ASSERT_TRUE(control.CreateWnd(WS_CHILD | WS_VISIBLE, {10, 10, 40, 40}, "control", panel.m_hWnd, 2));
    Pump();
    const COLOR_SCHEME* scheme = top.GetColorScheme();
    EXPECT_EQ(Pixel(top.m_hWnd, 150, 50) & 0xFFFFFF, windowtest::Rgb(scheme->entries[0]));
    EXPECT_EQ(Pixel(top.m_hWnd, 20, 20) & 0xFFFFFF, windowtest::Rgb(scheme->entries[2]));

    platform::EnableWindow(panel.m_hWnd, false);
    Pump();
    // The control sits in a disabled panel: veiled with the panel's colour at half strength.
    auto mix = [](float a, float b) { return a + (b - a) * (128.0f / 255.0f); };
    const ColorF c = scheme->entries[2], p = scheme->entries[1];
    const ColorF veiled{mix(c.r, p.r), mix(c.g, p.g), mix(c.b, p.b), 1.0f};
    const std::uint32_t got = Pixel(top.m_hWnd, 20, 20);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((windowtest::Rgb(veiled) >> shift) & 0xFF), 2);

    platform::EnableWindow(top.m_hWnd, false);
    RedrawWnd(top.m_hWnd, true, nullptr, false);
    EXPECT_EQ(Pixel(top.m_hWnd, 150, 50) & 0xFFFFFF, windowtest::Rgb(scheme->entries[0]));
}

TEST_F(BaseWnd, TabWrapsAmongTheStopsOfTheOutermostControlParent)
{
    CountingWnd top;
    ASSERT_TRUE(top.CreateWnd(WS_VISIBLE, {10, 10, 310, 210}, "top", 0, 0));
    CountingWnd outer, inner, a, b, c;
    ASSERT_TRUE(outer.CreateWndEx(WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT, {0, 0, 300, 200}, "", top.m_hWnd, 1));
    ASSERT_TRUE(inner.CreateWndEx(WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT, {0, 0, 300, 100}, "", outer.m_hWnd, 2));
    ASSERT_TRUE(a.CreateWnd(WS_CHILD | WS_VISIBLE | WS_TABSTOP, {0, 0, 10, 10}, "", inner.m_hWnd, 3));
    ASSERT_TRUE(b.CreateWnd(WS_CHILD | WS_VISIBLE | WS_TABSTOP, {20, 0, 30, 10}, "", inner.m_hWnd, 4));
    ASSERT_TRUE(c.CreateWnd(WS_CHILD | WS_VISIBLE | WS_TABSTOP, {0, 150, 10, 160}, "", outer.m_hWnd, 5));
    platform::SetFocus(c.m_hWnd);
    platform::Message tab{c.m_hWnd, WM_KEYDOWN, VK_TAB, 0};
    EXPECT_TRUE(platform::appkit::PreTranslateInput(tab));
    EXPECT_EQ(platform::GetFocus(), a.m_hWnd);
    tab.window = a.m_hWnd;
    EXPECT_TRUE(platform::appkit::PreTranslateInput(tab));
    EXPECT_EQ(platform::GetFocus(), b.m_hWnd);
}

class MeasuredWnd : public CBaseWnd {
public:
    int CalcTextWidth(const UI_METRICS*, const char*) override { return need; }
    int need = 0;
};

TEST_F(BaseWnd, MeasuresTextAndFitsToItWithinTheLimits)
{
    CountingWnd plain;
    EXPECT_EQ(plain.CalcTextWidth(GetUIMetrics(96, 96), ""), 1);
    EXPECT_EQ(plain.CalcTextWidth(GetUIMetrics(144, 144), ""), 2); // ScaleX(1) is 2 at 144 DPI
    EXPECT_GT(plain.CalcTextWidth(GetUIMetrics(96, 96), "Wide text"), 20);

    CountingWnd top;
    ASSERT_TRUE(top.CreateWnd(WS_VISIBLE, {10, 10, 410, 210}, "top", 0, 0));
    MeasuredWnd label;
    ASSERT_TRUE(label.CreateWnd(WS_CHILD | WS_VISIBLE, {50, 5, 90, 25}, "", top.m_hWnd, 1));
    struct Case {
        int need;
        bool anchorStart;
        int size;
        RECT rect;
    };
    for (const Case& k : {Case{150, true, 100, {50, 5, 150, 25}}, Case{10, false, 20, {130, 5, 150, 25}}}) {
        label.need = k.need;
        EXPECT_EQ(label.FitToText(GetUIMetrics(96, 96), k.anchorStart, 20, 100), k.size);
        RECT r;
        platform::GetWindowRect(label.m_hWnd, r);
        POINT origin{0, 0};
        platform::ClientToScreen(top.m_hWnd, origin);
        EXPECT_EQ(OffsetRect(r, -origin.x, -origin.y), k.rect);
    }
}

class EventWnd : public CountingWnd {
public:
    void OnMouseEnter(WPARAM, POINT) override { ++enters; }
    void OnDropFiles(const std::vector<std::string>& paths) override { dropped = paths; }
    void OnGetTooltipText(std::uintptr_t id) override { toolTipText = "tip " + std::to_string(id); }
    int enters = 0;
    std::vector<std::string> dropped;
};

TEST_F(BaseWnd, TracksThePointerTakesDroppedFilesAndAnswersTooltips)
{
    EventWnd w;
    w.acceptFiles = 1;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    EXPECT_TRUE(w.toolTip.IsActive());
    EXPECT_GT(w.toolTip.GetMaxTipWidth(), 0);
    platform::Message move{w.m_hWnd, WM_MOUSEMOVE, 0, MakePointLParam(5, 6)};
    EXPECT_FALSE(platform::appkit::PreTranslateInput(move));
    platform::DispatchMessage(move);
    EXPECT_EQ(w.enters, 1);
    EXPECT_EQ(w.lastMousePos.x, 5);
    // The same point again never reaches the window.
    EXPECT_TRUE(platform::appkit::PreTranslateInput(move));
    w.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(w.mouseInside, 0);
    EXPECT_EQ(w.lastMousePos.x, INT_MAX);

    w.PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(platform::MakeDrop({"/a/b.jpg", "", "/c.png"})));
    Pump();
    EXPECT_EQ(w.dropped, (std::vector<std::string>{"/a/b.jpg", "/c.png"}));

    CountingWnd child;
    ASSERT_TRUE(child.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, "", w.m_hWnd, 42));
    platform::appkit::NMTTDISPINFO info;
    info.hdr = {w.toolTip.m_hWnd, static_cast<std::uintptr_t>(child.m_hWnd), TTN_NEEDTEXT};
    info.flags = TTF_IDISHWND;
    w.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.text, "tip 42");
}

TEST_F(BaseWnd, TranslucentShowReportsThePreviousOpacity)
{
    platform::appkit::CWnd plain;
    ASSERT_TRUE(platform::appkit::RegisterWndClass("PlainFrameWnd", 0, IDC_ARROW));
    ASSERT_TRUE(plain.CreateEx(0, "PlainFrameWnd", "", 0, {0, 0, 100, 100}, 0, 0));
    EXPECT_EQ(ShowTranslucent(plain.m_hWnd), 0); // hidden
    EXPECT_TRUE(platform::IsWindowVisible(plain.m_hWnd));
    EXPECT_EQ(ShowTranslucent(plain.m_hWnd), 70); // 179 of 255
    const HWND gone = plain.m_hWnd;
    plain.DestroyWindow();
    EXPECT_EQ(ShowTranslucent(gone), 0);
}

} // namespace
