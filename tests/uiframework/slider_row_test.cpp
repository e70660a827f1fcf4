#include "uiframework/slider_row.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/uiframework/row_panel.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using Panel = windowtest::RowPanel;

// A row's controls that count the values they hear from their links.
struct CountingLabel : CLabel {
    int OnConnectedNotify(IConnectedCtrl* sender, int code, void* data) override
    {
        ++heard;
        return CLabel::OnConnectedNotify(sender, code, data);
    }
    int heard = 0;
};

struct CountingSlider : CSlider {
    int OnConnectedNotify(IConnectedCtrl* sender, int code, void* data) override
    {
        ++heard;
        return CSlider::OnConnectedNotify(sender, code, data);
    }
    int heard = 0;
};

RECT PlaceOf(HWND window)
{
    RECT r{};
    platform::GetWindowRect(window, r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    platform::ScreenToClient(platform::GetParent(window), a);
    platform::ScreenToClient(platform::GetParent(window), b);
    return {a.x, a.y, b.x, b.y};
}

class SliderRowTest : public windowtest::FrameworkWindowTest {
protected:
    static void Open(Panel& panel, unsigned dpi)
    {
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, dpi, ""}});
        panel.colorIndex = 18;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 610, 210}, "panel", 0, 0));
    }
    void Open(unsigned dpi) { Open(panel, dpi); }
    Panel panel;
};

TEST_F(SliderRowTest, ARowPlacesItsThreeControlsInTheMetricsOfItsDpi)
{
    struct Case {
        unsigned dpi;
        int width;
        RECT label, slider, edit;
        int next;
    };
    const Case cases[] = {
        {96, 300, {6, 10, 76, 26}, {84, 10, 255, 26}, {259, 10, 294, 26}, 10 + 16 + 4},
        {144, 450, {9, 10, 114, 34}, {126, 10, 382, 34}, {388, 10, 441, 34}, 10 + 24 + 6},
    };
    for (const Case& c : cases) {
        Panel panel;
        Open(panel, c.dpi);
        CLabel label;
        CSlider slider;
        CValueEdit edit;
        std::intptr_t nextId = 40;
        ASSERT_TRUE(CreateSliderRow(label, slider, edit, "Smoothing", panel.m_hWnd, nextId));
        EXPECT_EQ(nextId, 42);
        EXPECT_EQ(label.GetDlgCtrlID(), 0xFFFF);
        EXPECT_EQ(slider.GetDlgCtrlID(), 40);
        EXPECT_EQ(edit.GetDlgCtrlID(), 41);
        EXPECT_EQ(label.style, 0x4202u);
        EXPECT_LT(PlaceOf(slider.m_hWnd).right, 1) << "out of sight until laid out";
        EXPECT_EQ(slider.links, (std::vector<IConnectedCtrl*>{&label, &edit}));
        EXPECT_EQ(label.links, (std::vector<IConnectedCtrl*>{&slider, &edit}));
        EXPECT_EQ(edit.links, (std::vector<IConnectedCtrl*>{&slider, &label}));

        EXPECT_EQ(LayoutSliderRow(&label, &slider, &edit, 10, c.width), c.next) << c.dpi;
        EXPECT_EQ(PlaceOf(label.m_hWnd), c.label) << c.dpi;
        EXPECT_EQ(PlaceOf(slider.m_hWnd), c.slider) << c.dpi;
        EXPECT_EQ(PlaceOf(edit.m_hWnd), c.edit) << c.dpi;
        EXPECT_EQ(slider.thumbSize, c.dpi == 144 ? 19 : 13);
        EXPECT_EQ(LayoutSliderRow(nullptr, &slider, &edit, 10, c.width), 10) << "without a label nothing moves";
        panel.DestroyWindow();
    }
}

TEST_F(SliderRowTest, RangeIsSharedAndTypingMovesTheSliderOnce)
{
    Open(96);
    CountingLabel label;
    CountingSlider slider;
    CValueEdit edit;
    std::intptr_t nextId = 1;
    ASSERT_TRUE(CreateSliderRow(label, slider, edit, "Tone", panel.m_hWnd, nextId));
    LayoutSliderRow(&label, &slider, &edit, 0, 300);

    struct Case {
        int minimum, maximum, page;
        int wantMaximum, wantStep;
    };
    const Case cases[] = {{0, 0, 1, 1, 1}, {0, 10, 50, 10, 10}, {-100, 100, 5, 100, 5}};
    for (const Case& c : cases) {
        SetSliderRange(slider, edit, c.minimum, c.maximum, c.page);
        EXPECT_EQ(slider.maximum, c.wantMaximum);
        EXPECT_EQ(edit.maximum, c.wantMaximum);
        EXPECT_EQ(slider.wheelStep, c.wantStep);
        EXPECT_EQ(edit.step, c.wantStep);
        EXPECT_EQ(edit.minimum, c.minimum);
    }
    edit.value = 0;
    SetSliderRange(slider, edit, 10, 20, 1);
    EXPECT_EQ(edit.value, 10) << "clamped into the range";
    EXPECT_EQ(edit.editCtrl.GetWindowText(), "10");

    SetSliderRange(slider, edit, -100, 100, 5);
    label.heard = slider.heard = 0;
    panel.scrolls.clear();
    edit.editCtrl.SetWindowText("25");
    EXPECT_EQ(slider.value, 25);
    EXPECT_EQ(slider.heard, 1);
    EXPECT_EQ(label.heard, 1) << "told by the edit, not again by the slider";
    EXPECT_TRUE(panel.scrolls.empty()) << "typing is no drag";

    // A slider move rewrites the box.
    slider.SetValue(-30);
    EXPECT_EQ(edit.value, -30);
    EXPECT_EQ(edit.editCtrl.GetWindowText(), "-30");
}

TEST_F(SliderRowTest, TextRowsFitTheirControlsToTheirTexts)
{
    Open(96);
    CLabel text, control;
    CTextCheckButton check;
    CSplitVLine line;
    ASSERT_TRUE(text.Create("Show grid", 0, {0, 0, 10, 10}, panel.m_hWnd, 1));
    ASSERT_TRUE(check.Create("On", {0, 0, 10, 10}, panel.m_hWnd, 2));
    ASSERT_TRUE(control.Create("Reset all", 0, {0, 0, 10, 10}, panel.m_hWnd, 3));
    ASSERT_TRUE(line.Create(panel.m_hWnd, 0, 0, 0));
    const UI_METRICS* m = panel.GetMetrics();

    const int right = LayoutTextAndCheck(&text, &check, 20, 8);
    const RECT t = PlaceOf(text.m_hWnd), k = PlaceOf(check.m_hWnd);
    EXPECT_EQ(t.left, 8);
    EXPECT_EQ(t.top, 20);
    EXPECT_EQ(t.bottom - t.top, m->rowHeight);
    EXPECT_EQ(t.right - t.left, text.CalcTextWidth(m, nullptr));
    EXPECT_EQ(k.left, t.right) << "the check button right after the text";
    EXPECT_EQ(k.right - k.left, check.CalcTextWidth(m, nullptr));
    EXPECT_GT(k.right - k.left, CTextCheckButton::BoxSize(m)) << "the box and the text";
    EXPECT_EQ(k.bottom - k.top, m->rowHeight);
    EXPECT_EQ(right, k.right);

    const int left = LayoutRightAlignedRow(&control, &text, &line, 50, 400);
    const RECT t2 = PlaceOf(text.m_hWnd), l = PlaceOf(line.m_hWnd), c = PlaceOf(control.m_hWnd);
    EXPECT_EQ(t2.right, 400);
    EXPECT_EQ(t2.top, 50);
    EXPECT_EQ(l.left, 400 - (t2.right - t2.left) - m->lineWidth - m->margin);
    EXPECT_EQ(c.right, l.left - m->margin);
    EXPECT_EQ(c.right - c.left, control.CalcTextWidth(m, nullptr));
    EXPECT_EQ(left, c.left);
}

} // namespace
