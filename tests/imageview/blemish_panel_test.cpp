// The blemish panel bound to a blemish tool on a headless view: sliders and edits drive the
// tool through the size curve, the tool's notifications move the sliders back (the inverse
// curve for a selected spot), and the footer's Reset, Apply and Cancel.
#include <cmath>
#include <cstring>

#include "imageview/blemish_panel.h"
#include "imageview/tool_size.h"
#include "uiframework/sub_panel.h"
#include "view_fixture.h"
#include "tests/uiframework/close_request_host.h"

namespace viewtest {
namespace {

using CVCTRL::CBlemishPanel;
using CVCTRL::IMGWND_TOOL::CBlemishTool;
using ImageProcess::BLEMISH;

// The panel's host: keeps the close requests it is sent.
using PanelHost = CloseRequestHost;

class BlemishPanel : public ViewTest {
protected:
    // A 400 × 300 view of a 1000 × 600 image (largest radius 30) with a preview source; the
    // tool attached with `spots` spots and the panel as its notify window.
    void SetUpPanel(int spots = 0)
    {
        MakeView(400, 300);
        ASSERT_TRUE(view->SetImage(Image(1000, 600, 1), Image(1000, 600, 2), nullptr, nullptr));
        view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        Settle();
        ASSERT_TRUE(panelHost.CreateWnd(WS_VISIBLE, {500, 10, 860, 300}, "panel host", 0, 0));
        ASSERT_TRUE(panel.Create(0, 0, 320, panelHost.m_hWnd));
        panel.SetTool(&tool);
        tool.m_notifyWnd = panel.m_hWnd;
        for (int i = 0; i < spots; ++i)
            AddSpot(100 + 60 * i, 100, 0.5 + 0.1 * i);
        view->AddTool(&tool);
        panel.UpdateControls();
        Pump();
    }
    void TearDown() override
    {
        if (view)
            view->RemoveAllTools();
        if (panel.m_hWnd)
            panel.DestroyWindow();
        if (panelHost.m_hWnd)
            panelHost.DestroyWindow();
        ViewTest::TearDown();
    }
    void AddSpot(int x, int y, double opacity, double radius = 10)
    {
        BLEMISH b;
        b.x = x;
        b.y = y;
        b.sourceX = x + 30;
        b.sourceY = y;
        b.radius = radius;
        b.opacity = opacity;
        tool.m_blemishes.push_back(b);
        CBlemishTool::BLEMISHINFO info;
        tool.UpdateBlemishInfo(info, b);
        tool.m_blemishInfo.push_back(info);
    }
    LRESULT ToPanel(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return platform::SendMessage(panel.m_hWnd, message, wParam, lParam);
    }
    // What a slider tells its parent while it moves.
    void Track(CVCTRL::CSlider& slider, int value, UINT code = SB_THUMBTRACK)
    {
        slider.SetValue(value);
        ToPanel(WM_HSCROLL, MakeScrollWParam(code, slider.value), static_cast<LPARAM>(slider.m_hWnd));
    }
    void EditNotice(CVCTRL::CValueEdit& edit, UINT code)
    {
        platform::appkit::NMHDR header;
        header.hwndFrom = edit.m_hWnd;
        header.idFrom = 0;
        header.code = code;
        ToPanel(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    double RadiusOfSize(int size) const { return 28.0 * CVCTRL::IMGWND_TOOL::ToolSizeCurve(size) + 2.0; }

    PanelHost panelHost;
    CBlemishPanel panel;
    CBlemishTool tool;
};

TEST(BlemishPanelSize, InverseCurveGivesTheSizeASpotWasMadeWith)
{
    struct Case {
        double radius, maxRadius;
        int size;
    } cases[] = {
        {2.112, 30, 1}, {7.6, 30, 50}, {30, 30, 100}, {18.8, 30, 75}, {2.0, 30, 1}, // below size 1: clamped
        {31, 30, 100}, {2, 2, 42}, // no span: the fallback
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBlemishPanel::SizeOfRadius(c.radius, c.maxRadius, 42), c.size) << c.radius << " " << c.maxRadius;
    EXPECT_EQ(CBlemishPanel::SizeOfRadius(NAN, 30, 42), 42);
}

TEST_F(BlemishPanel, SelectingASpotShowsItsSizeAndOpacity)
{
    SetUpPanel();
    ASSERT_DOUBLE_EQ(tool.m_maxRadius, 30.0);
    struct Case {
        double radius, opacity;
        int size, percent;
    } cases[] = {
        {2.112, 0.3, 1, 30}, {7.6, 1.0, 50, 100}, {30, 0.01, 100, 1}, {18.8, 0.125, 75, 12}, // 12.5: ties to even
    };
    for (const Case& c : cases) {
        tool.m_blemishes.clear();
        tool.m_blemishInfo.clear();
        AddSpot(200, 150, c.opacity, c.radius);
        tool.SelectBlemish(0);
        EXPECT_EQ(panel.m_sizeSlider.value, c.size) << c.radius;
        EXPECT_EQ(panel.m_sizeEdit.value, c.size) << c.radius;
        EXPECT_EQ(panel.m_opacitySlider.value, c.percent) << c.opacity;
        // Following the tool writes nothing back into it.
        EXPECT_EQ(tool.m_size, 50);
        EXPECT_EQ(tool.m_opacity, 100);
        EXPECT_DOUBLE_EQ(tool.m_blemishes[0].radius, c.radius);
        tool.m_selected = -1;
    }
    // Without a selection the sliders show the tool's own settings.
    tool.m_size = 20;
    tool.m_opacity = 70;
    tool.SelectBlemish(-1);
    EXPECT_EQ(panel.m_sizeSlider.value, 20);
    EXPECT_EQ(panel.m_opacitySlider.value, 70);
}

TEST_F(BlemishPanel, SlidersDriveTheSelectedSpotThroughTheCurveAndBack)
{
    SetUpPanel(1);
    tool.SelectBlemish(0);
    host.previews.clear();
    for (int size = 1; size <= 100; ++size) {
        Track(panel.m_sizeSlider, size);
        EXPECT_EQ(tool.m_size, size);
        EXPECT_NEAR(tool.m_blemishes[0].radius, RadiusOfSize(size), 1e-9) << size;
        EXPECT_EQ(view->m_previewActive, 1);
        // The panel shows the spot's size again when it is selected anew.
        panel.m_sizeSlider.SetValue(size == 1 ? 2 : 1);
        tool.SelectBlemish(0);
        EXPECT_EQ(panel.m_sizeSlider.value, size);
    }
    Track(panel.m_opacitySlider, 35);
    EXPECT_EQ(tool.m_opacity, 35);
    EXPECT_DOUBLE_EQ(tool.m_blemishes[0].opacity, 0.35);
    Track(panel.m_opacitySlider, 35, SB_ENDSCROLL);
    EXPECT_EQ(view->m_previewActive, 0);
    EXPECT_FALSE(host.previews.empty());
}

TEST_F(BlemishPanel, ValueEditsDriveTheToolBetweenFocusAndLeaving)
{
    SetUpPanel();
    EditNotice(panel.m_sizeEdit, CVCTRL::kValueEditFocused);
    EXPECT_EQ(view->m_previewActive, 1);
    panel.m_sizeEdit.value = 75;
    EditNotice(panel.m_sizeEdit, CVCTRL::kValueEditChanged);
    EXPECT_EQ(tool.m_size, 75);
    EXPECT_NEAR(tool.m_radius, 18.8, 1e-9);
    panel.m_opacityEdit.value = 40;
    EditNotice(panel.m_opacityEdit, CVCTRL::kValueEditChanged);
    EXPECT_EQ(tool.m_opacity, 40);
    EditNotice(panel.m_sizeEdit, CVCTRL::kValueEditLeft);
    EXPECT_EQ(view->m_previewActive, 0);
}

TEST_F(BlemishPanel, WheelMovesTheSizeSliderOnlyWithoutASelection)
{
    SetUpPanel(1);
    RECT window{};
    ASSERT_TRUE(platform::GetWindowRect(view->m_hWnd, window));
    const POINT inside{window.left + 10, window.top + 10};
    tool.OnMouseWheel(0, 120, inside);
    EXPECT_EQ(tool.m_size, 52);
    EXPECT_EQ(panel.m_sizeSlider.value, 52);
    tool.SelectBlemish(0);
    const int shown = panel.m_sizeSlider.value;
    tool.OnMouseWheel(0, 120, inside);
    EXPECT_EQ(tool.m_size, 54);
    EXPECT_EQ(panel.m_sizeSlider.value, shown);
}

TEST_F(BlemishPanel, FooterCommands)
{
    // Cancel restores the spots the tool was attached with, marks the tool and asks to close.
    SetUpPanel(2);
    const std::vector<BLEMISH> atAttach = tool.m_blemishes;
    AddSpot(300, 200, 0.8);
    AddSpot(350, 200, 0.8);
    tool.SelectBlemish(3);
    ToPanel(WM_COMMAND, CVCTRL::kCmdCancel, 0);
    ASSERT_EQ(tool.m_blemishes.size(), 2u);
    EXPECT_EQ(std::memcmp(tool.m_blemishes.data(), atAttach.data(), 2 * sizeof(BLEMISH)), 0);
    ASSERT_EQ(tool.m_blemishInfo.size(), 2u);
    EXPECT_EQ(tool.m_selected, -1); // the selected spot is gone
    for (std::size_t i = 0; i < 2; ++i) {
        CBlemishTool::BLEMISHINFO expected;
        tool.UpdateBlemishInfo(expected, atAttach[i]);
        EXPECT_FLOAT_EQ(tool.m_blemishInfo[i].x, expected.x);
        EXPECT_DOUBLE_EQ(tool.m_blemishInfo[i].radius, expected.radius);
    }
    EXPECT_EQ(tool.m_state, 1);
    EXPECT_EQ(panelHost.closeRequests, 1);

    // Apply asks to close without marking; so does the tool's context-menu Apply.
    tool.m_state = 0;
    ToPanel(WM_COMMAND, CVCTRL::kCmdApply, 0);
    tool.Notify(CVCTRL::kToolApplyRequested, 0);
    EXPECT_EQ(panelHost.closeRequests, 3);
    EXPECT_EQ(tool.m_state, 0);

    // Reset empties the list and leaves the panel open.
    ToPanel(WM_COMMAND, CVCTRL::kCmdReset, 0);
    EXPECT_TRUE(tool.m_blemishes.empty());
    EXPECT_EQ(panelHost.closeRequests, 3);
}

TEST_F(BlemishPanel, CancelWithoutSpotsAtAttachResetsTheTool)
{
    SetUpPanel(0);
    AddSpot(300, 200, 0.8);
    tool.SelectBlemish(0);
    ToPanel(WM_COMMAND, CVCTRL::kCmdCancel, 0);
    EXPECT_TRUE(tool.m_blemishes.empty());
    EXPECT_TRUE(tool.m_blemishInfo.empty());
    EXPECT_EQ(tool.m_selected, -1);
    EXPECT_EQ(tool.m_state, 1);
    EXPECT_EQ(panelHost.closeRequests, 1);
}

} // namespace
} // namespace viewtest
