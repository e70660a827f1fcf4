#include "uiframework/tools_panel.h"

#include <gtest/gtest.h>

#include "platform/appkit/app.h"
#include "tests/uiframework/panel_fixture.h"

namespace {

using namespace CVCTRL;

// A one-step picture of one colour (premultiplied BGRA, opaque).
std::unique_ptr<CDpiAwareImage> SolidIcon(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t size = 32)
{
    auto image = std::make_unique<CDpiAwareImage>();
    auto step = std::make_unique<__DPIAWAREBITMAP>();
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = 255;
    }
    EXPECT_EQ(step->bitmap.Create(size, size, GUID_WICPixelFormat32bppPBGRA, pixels.data(),
                                  std::uint32_t(pixels.size()), size * 4),
              S_OK);
    image->Set(96, std::move(step));
    return image;
}

class ToolPanel : public CSubPanel {
public:
    ToolPanel() { footerCommands = {kCmdApply, kCmdCancel}; }
    int GetHeight(const UI_METRICS* metrics) override { return metrics->ScaleY(60); }
    void UpdateControls() override { ++updates; }
    int updates = 0;
};

class ToolsPanel : public paneltest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        normal = SolidIcon(200, 40, 40);
        hot = SolidIcon(40, 200, 40);
    }
    void TearDown() override
    {
        platform::appkit::SetMainWnd(nullptr);
        PanelTest::TearDown();
    }
    // A strip of the width with tools A and B (each with a sub-panel) and C (command only);
    // the host is the main window.
    void OpenStrip(unsigned dpi, int width)
    {
        Open(host, dpi);
        platform::appkit::SetMainWnd(&host);
        ASSERT_TRUE(strip.CreatePanel(0, 0, width, host.m_hWnd, 1000));
        ASSERT_EQ(strip.AddTool(normal.get(), hot.get(), 501, &panelA, "A"), 1);
        ASSERT_EQ(strip.AddTool(normal.get(), hot.get(), 502, &panelB, "B"), 2);
        ASSERT_EQ(strip.AddTool(normal.get(), hot.get(), 503, nullptr, "C"), 3);
        Pump();
    }
    void ClickTool(std::size_t index)
    {
        const RECT r = strip.tools[index].rect;
        Click(strip.m_hWnd, {r.left + 4, r.top + 4});
    }
    int StripHeight() const { return Placed(strip.m_hWnd).bottom - Placed(strip.m_hWnd).top; }
    std::vector<bool> Checked() const
    {
        std::vector<bool> out;
        for (const auto& tool : strip.tools)
            out.push_back(tool.checked != 0);
        return out;
    }

    std::unique_ptr<CDpiAwareImage> normal, hot;
    paneltest::Host host;
    CToolsPanel strip;
    ToolPanel panelA, panelB;
};

TEST_F(ToolsPanel, ToolsSpreadEvenlyOverTheRowAndTakeTheDpi)
{
    struct Case {
        unsigned dpi;
        int width;
        std::vector<int> lefts;
        int icon, height;
    };
    const Case cases[] = {
        // The row is 246 px: s = (246 − 96) / 6 = 25.
        {96, 250, {25, 107, 189}, 32, 37},
        // At 144 DPI the row is 369 px: s = 37.5, rounded half away from zero.
        {144, 375, {38, 161, 284}, 48, 56},
    };
    for (const Case& c : cases) {
        OpenStrip(c.dpi, c.width);
        std::vector<int> lefts;
        for (const auto& tool : strip.tools) {
            lefts.push_back(tool.rect.left);
            EXPECT_EQ(tool.rect.right - tool.rect.left, c.icon);
            EXPECT_EQ(tool.rect.bottom - tool.rect.top, c.icon);
        }
        EXPECT_EQ(lefts, c.lefts) << c.dpi;
        EXPECT_EQ(StripHeight(), c.height) << c.dpi;
        EXPECT_EQ(strip.colorIndex, 21);
        strip.DestroyWindow();
        host.DestroyWindow();
    }
}

TEST_F(ToolsPanel, AToolWithoutBothImagesIsRefused)
{
    OpenStrip(96, 250);
    EXPECT_EQ(strip.AddTool(normal.get(), nullptr, 504, nullptr, "D"), -1);
    EXPECT_EQ(strip.AddTool(nullptr, hot.get(), 504, nullptr, "D"), -1);
    EXPECT_EQ(strip.tools.size(), 3u);
}

TEST_F(ToolsPanel, ClicksTurnToolsOnAndOffWithOneCommandAndNeverLeaveTwoOn)
{
    OpenStrip(96, 250);
    const UI_METRICS* m = strip.GetMetrics();
    ClickTool(0);
    EXPECT_EQ(host.commands, std::vector<std::uintptr_t>{501});
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(strip.checkedIndex, 0);
    EXPECT_EQ(strip.GetCheckedCommand(), 501);
    EXPECT_TRUE(platform::IsWindowVisible(panelA.m_hWnd));
    EXPECT_EQ(panelA.updates, 1);
    EXPECT_EQ(panelA.colorIndex, 21);
    EXPECT_EQ(StripHeight(), 37 + 60 + m->lineWidth);
    // Under the rows: the line at 36 + 2, the sub-panel below it, a pixel in from each side.
    EXPECT_EQ(Placed(strip.splitLine.m_hWnd), (RECT{1, 36, 249, 38}));
    EXPECT_EQ(Placed(panelA.m_hWnd), (RECT{1, 38, 249, 98}));

    ClickTool(1); // B while A is on: A's command, then B's
    EXPECT_EQ(host.commands, (std::vector<std::uintptr_t>{501, 501, 502}));
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(platform::IsWindowVisible(panelA.m_hWnd));
    EXPECT_TRUE(platform::IsWindowVisible(panelB.m_hWnd));

    ClickTool(1); // the checked tool again: off, its command once more
    EXPECT_EQ(host.commands.back(), 502u);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(platform::IsWindowVisible(panelB.m_hWnd));
    EXPECT_FALSE(platform::IsWindowVisible(strip.splitLine.m_hWnd));
    EXPECT_EQ(StripHeight(), 37);

    ClickTool(0);
    host.commands.clear();
    ClickTool(2); // a command-only tool closes the open one first
    EXPECT_EQ(host.commands, (std::vector<std::uintptr_t>{501, 503}));
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(strip.checkedIndex, -1);
}

TEST_F(ToolsPanel, TheSubPanelsCancelLeavesNoToolCheckedAndShrinksTheStrip)
{
    OpenStrip(96, 250);
    ClickTool(0);
    host.commands.clear();
    panelA.SendMessage(WM_COMMAND, kCmdCancel, 0);
    EXPECT_EQ(host.commands, std::vector<std::uintptr_t>{501});
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(strip.checkedIndex, -1);
    EXPECT_EQ(StripHeight(), 37);
    EXPECT_FALSE(platform::IsWindowVisible(panelA.m_hWnd));
}

TEST_F(ToolsPanel, SetToolCheckReflectsAToolTurnedOnElsewhere)
{
    OpenStrip(96, 250);
    strip.SetToolCheck(1, true, false);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(strip.checkedIndex, 1);
    strip.SetToolCheck(0, false, false); // unchecking another tool leaves B known as checked
    EXPECT_EQ(strip.checkedIndex, 1);
    strip.SetToolCheck(0, true, true);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(host.commands, (std::vector<std::uintptr_t>{502, 501}));
    strip.SetToolCheck(7, true, true); // past the end: only the checked one goes
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
}

TEST_F(ToolsPanel, TheHotImageShowsForTheToolUnderThePointerAndTheCheckedOne)
{
    OpenStrip(96, 250);
    auto colourAt = [&](std::size_t i) {
        const RECT r = strip.tools[i].rect;
        return Color(host.m_hWnd, r.left + 16, r.top + 16);
    };
    auto green = [](std::uint32_t c) { return ((c >> 8) & 0xFF) > 150 && ((c >> 16) & 0xFF) < 90; };
    auto red = [](std::uint32_t c) { return ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 90; };
    EXPECT_TRUE(red(colourAt(0)) && red(colourAt(1)) && red(colourAt(2))) << std::hex << colourAt(0);
    const RECT b = strip.tools[1].rect;
    Move(strip.m_hWnd, {b.left + 2, b.top + 2});
    EXPECT_EQ(strip.hotIndex, 1);
    Pump();
    EXPECT_TRUE(green(colourAt(1))) << std::hex << colourAt(1);
    EXPECT_TRUE(red(colourAt(0)));
    ClickTool(0); // check A, then move the pointer off every tool
    Move(strip.m_hWnd, {1, 1});
    Pump();
    EXPECT_TRUE(green(colourAt(0)));
    EXPECT_TRUE(red(colourAt(1)));
    // Between the icons the strip's own colour shows.
    EXPECT_EQ(Color(host.m_hWnd, 10, 18), windowtest::Rgb(strip.GetColorScheme()->entries[21]));
}

} // namespace
