// The panel host on an X display: "run <status file>" shows a main window (900 x 600) with a
// top, bottom, left and right panel docked round a grey centre window. Once painted it writes
// "ready <bottom bar x> <bottom bar y> <bottom panel x> <bottom panel y> <panel colour>
// <centre colour>" (screen points, six hex digits each). Each time the bottom panel is shown or
// hidden it writes "bottom <bar state> <shown 0/1>". The key 'q' ends it.
#include <string>

#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/activation.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/panel_host.h"

namespace {

using namespace CVCTRL;

using x11check::Hex;
using x11check::Say;

class SizedPanel : public CDockablePanel {
public:
    explicit SizedPanel(int size) : size96(size) {}
    int GetDefaultSize(const UI_METRICS* metrics) override { return metrics->ScaleX(size96); }
    int size96;
};

class Host : public x11check::EndsOnQ<CPanelHost> {
public:
    ~Host() override
    {
        // The panels are members of this window: the window goes first.
        if (m_hWnd)
            DestroyWindow();
    }
    bool CreateCenterWnd() override
    {
        centre.colorIndex = 22;
        if (!centre.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 1, 1}, "Centre", m_hWnd, 1008))
            return false;
        SetCenterWnd(&centre);
        return true;
    }
    bool CreatePanels() override
    {
        DockPanel(kDockTop, &top, false);
        DockPanel(kDockBottom, &bottom, true);
        DockPanel(kDockLeft, &left, false);
        DockPanel(kDockRight, &right, true);
        for (CDockablePanel* panel : {&top, &bottom, &left, &right})
            panel->colorIndex = 19;
        for (int side = kDockTop; side <= kDockRight; ++side)
            ShowPanel(side);
        return true;
    }

    CD2DBaseWnd centre;
    SizedPanel top{48}, bottom{140}, left{180}, right{240};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_NOTIFY: {
            const LRESULT result = EndsOnQ::WindowProc(message, wParam, lParam);
            // Told once the show or hide has completed.
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            if (header && header->hwndFrom == bottom.m_hWnd)
                PostMessage(kMsgReport);
            return result;
        }
        case kMsgReport: {
            const bool shown = platform::GetWindowLongPtr(bottom.m_hWnd, GWL_STYLE) & WS_VISIBLE;
            const std::string line = "bottom " + std::to_string(bars[kDockBottom].state) + " " + (shown ? "1" : "0");
            if (line != lastSaid_)
                Say(lastSaid_ = line);
            return 0;
        }
        default: return EndsOnQ::WindowProc(message, wParam, lParam);
        }
    }

private:
    static constexpr UINT kMsgReport = WM_USER + 100;
    std::string lastSaid_;
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    Host host;
    if (!host.CreateWnd(WS_VISIBLE, {40, 40, 940, 640}, "Panel host check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&host);
    platform::SetActiveWindow(host.m_hWnd);
    platform::SetFocus(host.m_hWnd);
    platform::appkit::PumpPendingMessages();

    const POINT barPoint = x11check::ClientCentreOnScreen(host.bars[kDockBottom].m_hWnd);
    const POINT panelPoint = x11check::ClientCentreOnScreen(host.bottom.m_hWnd);
    const COLOR_SCHEME* scheme = host.GetColorScheme();
    Say("ready " + x11check::Text(barPoint) + " " + x11check::Text(panelPoint) + " " +
        Hex(scheme->entries[std::size_t(host.bottom.colorIndex)]) + " " + Hex(scheme->entries[22]));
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
