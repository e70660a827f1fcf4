#include "uiframework/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/uiframework/row_panel.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

// The grey level a translucent black entry leaves over a grey level (the default scheme's
// track colours are black at partial alpha).
int Over(const CVCTRL::ColorF& top, int below) { return static_cast<int>(std::lround(below * (1.0f - top.a))); }

bool NearGrey(std::uint32_t rgb, int level)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((rgb >> shift) & 0xFF) - level) > 1)
            return false;
    return true;
}

using windowtest::Scroll;
using Panel = windowtest::RowPanel;

class SliderTest : public windowtest::FrameworkWindowTest {
protected:
    void Open(unsigned dpi = 96)
    {
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, dpi, ""}});
        panel.colorIndex = 18;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 410, 110}, "panel", 0, 0));
    }
    static void Send(HWND w, UINT message, int x, int y, WPARAM wParam = 0)
    {
        platform::SendMessage(w, message, wParam, MakePointLParam(x, y));
    }
    static WPARAM Wheel(int delta) { return static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16; }
    Panel panel;
};

TEST_F(SliderTest, ThumbFollowsTheValueAcrossTheTrack)
{
    Open();
    CSlider slider;
    ASSERT_TRUE(slider.Create(10, 10, 214, panel.m_hWnd, 5));
    EXPECT_EQ(slider.GetWindowText(), "slider");
    EXPECT_EQ(slider.clientSize.cy, 16);
    slider.SetRange(0, 100, 1);
    EXPECT_FLOAT_EQ(slider.pixelsPerUnit, 200.0f / 101.0f);
    EXPECT_EQ(slider.trackMargin, 6);
    EXPECT_EQ(slider.thumbSize, 13);
    EXPECT_EQ(slider.thumbRect.y, 1);
    const std::pair<int, int> places[] = {{0, 0}, {100, 198}, {50, 99}, {1, 2}, {-20, 0}, {300, 198}};
    for (const auto& [value, x] : places) {
        slider.SetValue(value);
        EXPECT_EQ(slider.thumbRect.x, x) << value;
    }
    // A value unchanged by clamping tells nobody anything.
    EXPECT_TRUE(panel.scrolls.empty());
}

TEST_F(SliderTest, RangeSetsDefaultStepAndSpan)
{
    Open();
    CSlider slider;
    ASSERT_TRUE(slider.Create(0, 0, 200, panel.m_hWnd, 5));
    struct Case {
        int low, high, step;
        int minimum, maximum, wheelStep, defaultValue;
    };
    const Case cases[] = {
        {10, 100, 5, 10, 100, 5, 10},   {-100, 100, 5, -100, 100, 5, 0}, {0, 100, 5, 0, 100, 5, 0},
        {5, 5, 1, 5, 6, 1, 5},          {-50, -10, 3, -50, -10, 3, -50}, {0, 10, 50, 0, 10, 10, 0},
        {0, 10, -1, 0, 10, 10, 0},
    };
    for (const Case& c : cases) {
        slider.SetRange(c.low, c.high, c.step);
        EXPECT_EQ(slider.minimum, c.minimum) << c.low << ".." << c.high;
        EXPECT_EQ(slider.maximum, c.maximum) << c.low << ".." << c.high;
        EXPECT_EQ(slider.wheelStep, c.wheelStep) << c.low << ".." << c.high;
        EXPECT_EQ(slider.defaultValue, c.defaultValue) << c.low << ".." << c.high;
        EXPECT_GE(slider.value, c.minimum);
        EXPECT_LE(slider.value, c.maximum);
    }
    EXPECT_TRUE(panel.scrolls.empty()) << "a new range tells nobody";
}

TEST_F(SliderTest, WheelAndKeysStepWithoutCrossingZeroAndNeverEndTheScroll)
{
    Open();
    CSlider slider;
    ASSERT_TRUE(slider.Create(0, 0, 200, panel.m_hWnd, 5));
    slider.SetRange(-100, 100, 5);
    slider.SetValue(3);
    Send(slider.m_hWnd, WM_MOUSEWHEEL, 0, 0, Wheel(-120));
    Send(slider.m_hWnd, WM_MOUSEWHEEL, 0, 0, Wheel(-120));
    Send(slider.m_hWnd, WM_MOUSEWHEEL, 0, 0, Wheel(120));
    Send(slider.m_hWnd, WM_KEYDOWN, 0, 0, VK_RIGHT);
    Send(slider.m_hWnd, WM_KEYDOWN, 0, 0, VK_UP);
    Send(slider.m_hWnd, WM_KEYDOWN, 0, 0, VK_DOWN);
    Send(slider.m_hWnd, WM_KEYDOWN, 0, 0, 'A');
    const std::vector<Scroll> expected = {{SB_THUMBTRACK, 0}, {SB_THUMBTRACK, -5}, {SB_THUMBTRACK, 0},
                                          {SB_THUMBTRACK, 1}, {SB_THUMBTRACK, 2},  {SB_THUMBTRACK, 1}};
    EXPECT_EQ(panel.scrolls, expected);
    slider.SetValue(-50);
    panel.rawPositions.clear();
    Send(slider.m_hWnd, WM_MOUSEWHEEL, 0, 0, Wheel(-120));
    Send(slider.m_hWnd, WM_MOUSEWHEEL, 0, 0, Wheel(120));
    ASSERT_EQ(panel.rawPositions.size(), 2u);
    EXPECT_EQ(panel.rawPositions[0], 0xFFC9) << "-55 in the high word";
    EXPECT_EQ(panel.rawPositions[1], 0xFFCE) << "-50 in the high word";
}

TEST_F(SliderTest, PressesDragsAndDoubleClicksTellThePanelWhenToPreviewAndWhenToRecord)
{
    Open();
    CSlider slider;
    ASSERT_TRUE(slider.Create(10, 10, 214, panel.m_hWnd, 5));
    slider.SetRange(0, 100, 1);
    slider.SetValue(10); // thumb at x 20
    ASSERT_EQ(slider.thumbRect.x, 20);

    // A click on the track far from the thumb: the old value, the new one, the release.
    Send(slider.m_hWnd, WM_LBUTTONDOWN, 150, 8);
    EXPECT_EQ(platform::GetCapture(), slider.m_hWnd);
    Send(slider.m_hWnd, WM_LBUTTONUP, 150, 8);
    const int jumped = slider.value;
    EXPECT_EQ(jumped, static_cast<int>(std::nearbyint((150 - 6) / slider.pixelsPerUnit)));
    EXPECT_EQ(panel.scrolls, (std::vector<Scroll>{{SB_THUMBTRACK, 10}, {SB_THUMBTRACK, jumped}, {SB_ENDSCROLL, jumped}}));
    EXPECT_NE(platform::GetCapture(), slider.m_hWnd);

    // A drag of the thumb grabbed off its centre keeps the grab point under the pointer.
    panel.scrolls.clear();
    slider.SetValue(10);
    Send(slider.m_hWnd, WM_LBUTTONDOWN, 22, 8); // two pixels right of the thumb's left edge
    EXPECT_EQ(slider.grabOffset, 6 + 20 - 22);
    Send(slider.m_hWnd, WM_MOUSEMOVE, 62, 8, MK_LBUTTON);
    EXPECT_NEAR(slider.thumbRect.x, 60, 1) << "the thumb moved with the pointer, 40 px";
    Send(slider.m_hWnd, WM_MOUSEMOVE, 62, 8, MK_LBUTTON); // no change, no message
    Send(slider.m_hWnd, WM_LBUTTONUP, 62, 8);
    EXPECT_EQ(panel.scrolls, (std::vector<Scroll>{{SB_THUMBTRACK, 10}, {SB_THUMBTRACK, 30}, {SB_ENDSCROLL, 30}}));
    EXPECT_EQ(slider.grabOffset, 0);
    EXPECT_FALSE(slider.dragging);

    // Capture taken away ends the drag once.
    panel.scrolls.clear();
    Send(slider.m_hWnd, WM_LBUTTONDOWN, slider.thumbRect.x + 6, 8);
    platform::ReleaseCapture();
    EXPECT_FALSE(slider.dragging);
    Send(slider.m_hWnd, WM_MOUSEMOVE, 150, 8, MK_LBUTTON);
    EXPECT_EQ(panel.scrolls, (std::vector<Scroll>{{SB_THUMBTRACK, 30}, {SB_ENDSCROLL, 30}}));

    // A double click ends with SB_ENDSCROLL even when the value was already the default.
    for (const int start : {40, 0}) {
        slider.SetValue(start);
        panel.scrolls.clear();
        Send(slider.m_hWnd, WM_LBUTTONDBLCLK, 150, 8);
        EXPECT_EQ(slider.value, 0);
        EXPECT_EQ(panel.scrolls, (std::vector<Scroll>{{SB_THUMBTRACK, start}, {SB_THUMBTRACK, 0}, {SB_ENDSCROLL, 0}}))
            << start;
    }
}

TEST_F(SliderTest, LeavingTheSliderHandsTheFocusBackAndDimsTheRow)
{
    Open();
    CSlider slider;
    ASSERT_TRUE(slider.Create(10, 10, 200, panel.m_hWnd, 5));
    slider.focusable = 1;
    struct Link : IConnectedCtrl {
        void SetHighlight(bool on) override { states.push_back(on); }
        std::vector<bool> states;
    } label, edit;
    slider.Connect(&label, &edit);
    slider.Connect(&label, &edit);
    EXPECT_EQ(slider.links, (std::vector<IConnectedCtrl*>{&label, &edit}));
    EXPECT_EQ(label.links, (std::vector<IConnectedCtrl*>{&slider, &edit}));
    EXPECT_EQ(edit.links, (std::vector<IConnectedCtrl*>{&slider, &label}));

    Send(slider.m_hWnd, WM_LBUTTONDOWN, 150, 8);
    Send(slider.m_hWnd, WM_LBUTTONUP, 150, 8);
    EXPECT_EQ(platform::GetFocus(), slider.m_hWnd);
    Send(slider.m_hWnd, WM_MOUSEMOVE, 100, 8);
    EXPECT_EQ(label.states, std::vector<bool>{true});
    Send(slider.m_hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(label.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(edit.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(panel.focusBacks, 1);
    EXPECT_EQ(platform::GetFocus(), panel.m_hWnd);
}

TEST_F(SliderTest, DrawsTrackAndThumbWhereTheGeometrySays)
{
    for (const unsigned dpi : {96u, 144u}) {
        Panel own;
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, dpi, ""}});
        own.colorIndex = 18;
        ASSERT_TRUE(own.CreateWnd(WS_VISIBLE, {10, 10, 410, 110}, "panel", 0, 0));
        CSlider slider;
        ASSERT_TRUE(slider.Create(10, 10, 300, own.m_hWnd, 5));
        slider.colorIndex = 18;
        slider.SetRange(0, 100, 1);
        slider.SetValue(80);
        Pump();
        const int s = dpi == 144 ? 2 : 1;
        EXPECT_EQ(slider.clientSize.cy, 16 * dpi / 96) << dpi;
        EXPECT_EQ(slider.thumbSize, dpi == 144 ? 19 : 13) << dpi;
        EXPECT_EQ(slider.trackThickness, 4 * dpi / 96) << dpi;
        const COLOR_SCHEME* scheme = own.GetColorScheme();
        const int cx = 10 + slider.thumbRect.x + slider.thumbSize / 2;
        const int cy = 10 + slider.thumbRect.y + slider.thumbSize / 2;
        EXPECT_EQ(Pixel(own.m_hWnd, cx - s, cy - s) & 0xFFFFFF, windowtest::Rgb(scheme->entries[40])) << dpi;
        const int trackY = 10 + (slider.clientSize.cy - slider.trackThickness) / 2;
        const int background = 20; // entry 18
        const int track = Over(scheme->entries[37], background);
        EXPECT_TRUE(NearGrey(Pixel(own.m_hWnd, 40, trackY), Over(scheme->entries[32], track))) << dpi;
        EXPECT_TRUE(NearGrey(Pixel(own.m_hWnd, 40, trackY + slider.trackThickness - 1), track)) << dpi;
        EXPECT_TRUE(NearGrey(Pixel(own.m_hWnd, 40, trackY + slider.trackThickness + 1), background)) << dpi;
        EXPECT_TRUE(NearGrey(Pixel(own.m_hWnd, 40, trackY - 2), background)) << dpi;
        own.DestroyWindow();
    }
}

TEST_F(SliderTest, AValidTrackImageIsDrawnInPlaceOfThePlainTrack)
{
    Open();
    CSlider slider;
    ASSERT_TRUE(slider.Create(10, 10, 214, panel.m_hWnd, 5));
    slider.SetValue(100); // the thumb away at the right end
    ASSERT_TRUE(slider.trackImage.New(64, 1, 3, 1)) << "a gradient in bitmap storage";
    ASSERT_EQ(slider.trackImage.storageMode, 1u);
    for (int x = 0; x < 64; ++x) {
        unsigned char* bgr = slider.trackImage.GetPixelPtr(x, 0);
        bgr[0] = 0;
        bgr[1] = 0;
        bgr[2] = 255; // red
    }
    platform::InvalidateRect(slider.m_hWnd, nullptr, false);
    Pump();
    const int trackY = 10 + (16 - 4) / 2;
    const std::uint32_t pictured = Pixel(panel.m_hWnd, 60, trackY + 2) & 0xFFFFFF;
    EXPECT_GE(pictured >> 16, 0xF0u) << std::hex << pictured;
    EXPECT_LE(pictured & 0xFFFF, 0x0808u) << std::hex << pictured;

    slider.trackImage.Empty(); // no longer valid: the plain track again
    platform::InvalidateRect(slider.m_hWnd, nullptr, false);
    Pump();
    EXPECT_TRUE(NearGrey(Pixel(panel.m_hWnd, 60, trackY + 2), Over(panel.GetColorScheme()->entries[37], 20)));
}

} // namespace
