// Docked panels on an X display: "run <status file>" shows a main window with a resizable
// left panel (200 to 400 px wide at 96 DPI) and a fixed right panel. Once painted it writes
// "ready <left panel right edge> <dpi> <edge colour> <host colour> <panel colour>" (screen
// x, six hex digits each). The right page holds a tool strip whose first tool is on, with its
// adjustment panel open under the icons. After each drag of the left panel's edge "width <pixels>". The key
// 'q' ends it.
#include <string>

#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dockable_panel.h"
#include "uiframework/sub_panel.h"
#include "uiframework/tools_panel.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Hex;
using x11check::Say;

class LeftPanel : public CDockablePanel {
public:
    LeftPanel()
    {
        minTrackSize = {200, 1};
        maxTrackSize = {400, 1 << 20};
    }
    int GetDefaultSize(const UI_METRICS* metrics) override { return metrics->ScaleX(300); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const bool wasDragging = dragging;
        const LRESULT result = CDockablePanel::WindowProc(message, wParam, lParam);
        if (message == WM_LBUTTONUP && wasDragging) {
            RECT r;
            platform::GetClientRect(m_hWnd, r);
            Say("width " + std::to_string(r.right));
        }
        return result;
    }
};

class RightPanel : public CDockablePanel {
public:
    int GetDefaultSize(const UI_METRICS* metrics) override { return metrics->ScaleX(280); }
};

// A retouch panel as the step pages show them: a few rows and the Apply, Reset, Cancel footer.
class SkinPanel : public CSubPanel {
public:
    SkinPanel() { footerCommands = {kCmdApply, kCmdReset, kCmdCancel}; }
    int GetHeight(const UI_METRICS* metrics) override { return metrics->ScaleY(90); }
    void OnLayout(int width, int height, const UI_METRICS* metrics) override
    {
        CSubPanel::OnLayout(width, height, metrics);
        LayoutFooterRow(height - metrics->margin - metrics->rowHeight, width - metrics->margin);
    }
};

class StepPage : public CDockablePanelChild {
public:
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        colorIndex = 19;
        if (!CDockablePanelChild::OnInitWindow(metrics, scheme))
            return false;
        RECT client;
        platform::GetClientRect(m_hWnd, client);
        if (!tools.CreatePanel(0, 0, client.right - metrics->ScaleX(16), m_hWnd, 1000))
            return false;
        const char* names[] = {"icon_tool_blemish", "icon_tool_redeye", "icon_tool_skinarea"};
        for (int i = 0; i < 3; ++i) {
            CDpiAwareImage* image = LoadDpiAwareImage(&icons, names[i]);
            CDpiAwareImage* hot = LoadDpiAwareImage(&icons, std::string(names[i]) + "_hot");
            tools.AddTool(image, hot, std::uint16_t(600 + i), i == 0 ? &skin : nullptr, names[i]);
        }
        tools.SetToolCheck(0, true, false);
        return true;
    }

    CImageCache icons;
    SkinPanel skin;
    CToolsPanel tools;
};

using MainWnd = x11check::EndsOnQ<CD2DBaseWnd>;

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    MainWnd main;
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 1000, 700}, "Panels check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    RECT client;
    platform::GetClientRect(main.m_hWnd, client);
    LeftPanel left;
    RightPanel right;
    StepPage page;
    if (!left.Create(main.m_hWnd, kDockLeft, true) || !right.Create(main.m_hWnd, kDockRight, false))
        return 4;
    RECT r;
    platform::GetClientRect(left.m_hWnd, r);
    platform::MoveWindow(left.m_hWnd, 0, 0, r.right, client.bottom - 40, true);
    x11check::ShowAtRightEdge(right.m_hWnd);
    platform::ShowWindow(left.m_hWnd, SW_SHOW);
    right.AddChild(&page);
    right.ShowChild(0);
    platform::SetFocus(main.m_hWnd);
    platform::appkit::PumpPendingMessages();

    platform::GetClientRect(left.m_hWnd, r);
    const POINT edge = x11check::OnScreen(left.m_hWnd, {r.right, 0});
    const COLOR_SCHEME* scheme = left.GetColorScheme();
    Say("ready " + std::to_string(edge.x) + " " + std::to_string(left.GetMetrics()->dpiX) + " " +
        Hex(scheme->entries[18]) + " " + Hex(scheme->entries[22]) + " " + Hex(scheme->entries[19]));
    x11check::RunMessageLoop();
    platform::appkit::SetMainWnd(nullptr);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
