// The skin-mask panel headless with a pair brush that records its resets: the brush and
// eraser sets shown and written back, nothing written while the panel follows the brush,
// the mask copied into the application's undo region when a stroke begins, reset, and the
// commands that go to the main window.
#include "mainwindow/skin_mask_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "uiframework/panel_geometry.h"
#include "tests/mainwindow/retouch_panel_helpers.h"

namespace {

using namespace CVCTRL;
using namespace retouchtest;
using BRUSHSETTING = IMGWND_TOOL::CBrushTool::BRUSHSETTING;

// A pair brush without a view: its reset puts back the region it was given.
class RecordingBrush : public IMGWND_TOOL::CPairBrushTool {
public:
    void Reset() override
    {
        ++resets;
        CurrentCanvas()->canvas.CopyFrom(given);
        CurrentCanvas()->modified = 0;
    }
    CSelectedRegion given;
    int resets = 0;
};

// The application's side recorded: commands to the main window, top-bar updates, help.
class TestPanel : public CSkinMaskPanel {
public:
    std::vector<UINT> mainCommands;
    int topBarUpdates = 0;
    int helps = 0;

protected:
    void SendMainWindowCommand(UINT command) override { mainCommands.push_back(command); }
    void UpdateTopBar() override { ++topBarUpdates; }
    void ShowHelp() override { ++helps; }
};

class SkinMaskPanelTest : public RetouchPanelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartHeadless(3));
        brush.m_paintSetting = {30, 40, 70, 60, 0, 0};
        brush.m_eraserSetting = {80, 10, 100, 20, 0, 1};
        ASSERT_TRUE(brush.given.Create(2, 3, 4, 2, 40000));
        brush.CurrentCanvas()->canvas.CopyFrom(brush.given);
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 400, 400}, "host", 0, 0));
        panel.SetTool(&brush);
        ASSERT_TRUE(panel.Create(0, 0, 300, host.m_hWnd));
        brush.m_notifyWnd = panel.m_hWnd;
    }

    std::vector<int> Shown()
    {
        std::vector<int> values;
        for (const SLIDER_ROW_CONTROLS& row : panel.rows)
            values.push_back(row.slider.value);
        return values;
    }
    static std::vector<int> Values(const BRUSHSETTING& s) { return {s.size, s.feather, s.flow, s.opacity}; }
    static void Wheel(CSlider& slider, int delta)
    {
        platform::SendMessage(slider.m_hWnd, WM_MOUSEWHEEL,
                              static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16, MakePointLParam(2, 2));
    }
    static bool Enabled(platform::appkit::CWnd& window) { return platform::IsWindowEnabled(window.m_hWnd); }

    Host host;
    RecordingBrush brush;
    TestPanel panel;
};

TEST_F(SkinMaskPanelTest, ControlsRangesAndHeight)
{
    struct Case {
        int slider, minimum, maximum, doubleClickDefault;
    };
    const Case cases[] = {{1006, 1, 100, 1}, {1008, 0, 100, 0}, {1010, 1, 100, 1}, {1012, 1, 100, 1}};
    for (int i = 0; i < CSkinMaskPanel::RowCount; ++i) {
        const CSlider& slider = panel.rows[i].slider;
        EXPECT_EQ(slider.GetDlgCtrlID(), cases[i].slider) << i;
        EXPECT_EQ(panel.rows[i].edit.GetDlgCtrlID(), cases[i].slider + 1) << i;
        EXPECT_EQ(slider.minimum, cases[i].minimum) << i;
        EXPECT_EQ(slider.maximum, cases[i].maximum) << i;
        EXPECT_EQ(slider.wheelStep, 5) << i;
        EXPECT_EQ(slider.defaultValue, cases[i].doubleClickDefault) << i;
    }
    EXPECT_EQ(panel.brushButton.GetDlgCtrlID(), 1001);
    EXPECT_EQ(panel.eraserButton.GetDlgCtrlID(), 1002);
    EXPECT_EQ(panel.autoMask.GetDlgCtrlID(), 1003);
    // 12 rows, 7 gaps, 6 margins and 2 split lines at 96 DPI; Reset one margin above the foot.
    const int height = 12 * 16 + 7 * 4 + 6 * 6 + 2 * 2;
    EXPECT_EQ(panel.GetPanelHeight(), height);
    const RECT reset = RectInParent(panel.resetButton.m_hWnd), apply = RectInParent(panel.applyButton.m_hWnd);
    EXPECT_EQ(reset.right, 300 - 6);
    EXPECT_EQ(reset.bottom, height - 6);
    EXPECT_LT(apply.right, reset.left);
}

TEST_F(SkinMaskPanelTest, TheEraserHasItsOwnSetAndNoOpacityRow)
{
    EXPECT_TRUE(panel.brushButton.checked);
    EXPECT_EQ(Shown(), Values(brush.m_paintSetting));
    EXPECT_TRUE(Enabled(panel.rows[CSkinMaskPanel::Opacity].slider));

    Click(panel.eraserButton);
    EXPECT_EQ(brush.m_currentSetting, &brush.m_eraserSetting);
    EXPECT_TRUE(panel.eraserButton.checked);
    EXPECT_FALSE(panel.brushButton.checked);
    EXPECT_EQ(Shown(), (std::vector<int>{80, 10, 20, 100}));
    for (platform::appkit::CWnd* part :
         {static_cast<platform::appkit::CWnd*>(&panel.rows[CSkinMaskPanel::Opacity].label),
          static_cast<platform::appkit::CWnd*>(&panel.rows[CSkinMaskPanel::Opacity].slider),
          static_cast<platform::appkit::CWnd*>(&panel.rows[CSkinMaskPanel::Opacity].edit)})
        EXPECT_FALSE(Enabled(*part));

    // A move writes the edits' values into the eraser's set, its mode kept.
    Wheel(panel.rows[CSkinMaskPanel::Size].slider, -120);
    EXPECT_EQ(Values(brush.m_eraserSetting), (std::vector<int>{75, 10, 20, 100}));
    EXPECT_EQ(brush.m_eraserSetting.erase, 1);
    EXPECT_EQ(Values(brush.m_paintSetting), (std::vector<int>{30, 40, 60, 70}));

    Click(panel.brushButton);
    EXPECT_EQ(brush.m_currentSetting, &brush.m_paintSetting);
    EXPECT_EQ(Shown(), (std::vector<int>{30, 40, 60, 70}));
    EXPECT_TRUE(Enabled(panel.rows[CSkinMaskPanel::Opacity].edit));

    // A typed value, and a double click that takes the size to its minimum.
    panel.rows[CSkinMaskPanel::Flow].slider.SetValue(45);
    SendNotify(panel.rows[CSkinMaskPanel::Flow].edit.m_hWnd, panel.m_hWnd, kValueEditChanged, nullptr);
    EXPECT_EQ(brush.m_paintSetting.flow, 45);
    platform::SendMessage(panel.rows[CSkinMaskPanel::Size].slider.m_hWnd, WM_LBUTTONDBLCLK, 0, MakePointLParam(20, 4));
    EXPECT_EQ(brush.m_paintSetting.size, 1);
    EXPECT_EQ(brush.m_paintSetting.erase, 0);
}

TEST_F(SkinMaskPanelTest, NothingIsWrittenBackWhileThePanelFollowsTheBrush)
{
    panel.updating = 1;
    Wheel(panel.rows[CSkinMaskPanel::Feather].slider, 120);
    EXPECT_EQ(panel.rows[CSkinMaskPanel::Feather].slider.value, 45);
    EXPECT_EQ(brush.m_paintSetting.feather, 40);
    panel.updating = 0;
    Wheel(panel.rows[CSkinMaskPanel::Feather].slider, 120);
    EXPECT_EQ(brush.m_paintSetting.feather, 50);

    // A notification sets the flag for its handling only.
    brush.m_paintSetting.size = 12;
    brush.Notify(kToolChanged, 0);
    EXPECT_EQ(panel.rows[CSkinMaskPanel::Size].slider.value, 12);
    EXPECT_EQ(panel.updating, 0);

    // Auto mask shows the set's switch or Shift's; the check box writes the set's.
    EXPECT_FALSE(panel.autoMask.checked);
    brush.SetProperty(VK_SHIFT, 1);
    EXPECT_TRUE(panel.autoMask.checked);
    EXPECT_EQ(brush.m_paintSetting.auto_mask, 0);
    brush.SetProperty(VK_SHIFT, 0);
    EXPECT_FALSE(panel.autoMask.checked);
    Click(panel.autoMask);
    EXPECT_EQ(brush.m_paintSetting.auto_mask, 1);
    EXPECT_EQ(brush.m_eraserSetting.auto_mask, 0);
}

TEST_F(SkinMaskPanelTest, AStrokeStartKeepsTheMaskAndResetLeavesNothingToUndo)
{
    brush.Notify(kToolChangeBegan, 0);
    CSelectedRegion& undo = app.m_skinMaskUndo;
    ASSERT_TRUE(undo.IsValid());
    EXPECT_EQ(undo.GetRect(), brush.given.GetRect());
    EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(undo.mask.GetData())[0], 40000);

    // The stroke paints; the copy keeps the mask from before it.
    CSelectedRegion painted;
    ASSERT_TRUE(painted.Create(0, 0, 8, 8, 65535));
    brush.CurrentCanvas()->canvas.CopyFrom(painted);
    brush.CurrentCanvas()->modified = 1;
    brush.Notify(kToolChangeEnded, 0);
    EXPECT_EQ(panel.topBarUpdates, 1);
    EXPECT_EQ(undo.GetRect(), brush.given.GetRect());

    // The next stroke replaces the copy.
    brush.Notify(kToolChangeBegan, 0);
    EXPECT_EQ(undo.GetRect(), painted.GetRect());

    platform::SendMessage(panel.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(brush.resets, 1);
    EXPECT_FALSE(undo.IsValid()) << "nothing left to undo";
    EXPECT_EQ(brush.CurrentCanvas()->canvas.GetRect(), brush.given.GetRect());

    // A stroke on a canvas that is not valid leaves an empty copy.
    brush.CurrentCanvas()->canvas.Clear();
    brush.Notify(kToolChangeBegan, 0);
    EXPECT_FALSE(undo.IsValid());
}

TEST_F(SkinMaskPanelTest, CommandsGoToTheApplication)
{
    Click(panel.softenButton);
    Click(panel.recalcButton);
    EXPECT_EQ(panel.mainCommands, (std::vector<UINT>{1120, 1121}));
    Click(panel.moreButton);
    EXPECT_EQ(panel.helps, 1);
    EXPECT_NE(std::string(panel.moreButton.GetWindowText()).find("\u2026"), std::string::npos);
    // Apply and the brush's own request close the panel through its host.
    platform::SendMessage(panel.m_hWnd, WM_COMMAND, kCmdApply, 0);
    brush.Notify(kToolItemsReset, 0);
    EXPECT_EQ(host.closeRequests, 2);
}

} // namespace
