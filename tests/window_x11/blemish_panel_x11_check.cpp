// The blemish panel beside a view of the photo with the blemish tool: "run <status file>
// <photo>" shows the view at one to one with two spots, the second selected, and the panel
// bound to the tool. It reports in the status file:
//   ready <size> <opacity>    the panel shows the selected spot's size and opacity
//   thumb <x> <y>             the size slider's thumb centre on the screen
//   radius <r> <size>         the selected spot's radius and the size slider after a drag ends
//   close                     the panel asked its host to close it
// The key 'q' ends it.
#include <iostream>
#include <string>

#include "foundation/dictionary.h"
#include "imageview/blemish_panel.h"
#include "imageview/blemish_tool.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/imageview/test_photo.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

CVCTRL::IMGWND_TOOL::CBlemishTool* g_tool = nullptr;

class Panel : public CVCTRL::CBlemishPanel {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CBlemishPanel::WindowProc(message, wParam, lParam);
        if (message == WM_HSCROLL && LOWORD(wParam) == SB_ENDSCROLL && g_tool && g_tool->m_selected >= 0)
            Say("radius " + std::to_string(g_tool->m_blemishes[static_cast<std::size_t>(g_tool->m_selected)].radius) +
                " " + std::to_string(m_sizeSlider.value));
        return result;
    }
};

class Host : public x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd> {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CVCTRL::kMsgCloseRequest) {
            Say("close");
            return 1;
        }
        return QuitsWhenDestroyed::WindowProc(message, wParam, lParam);
    }
};

// A view of the photo; the key 'q' closes the window round it.
using View = x11check::ClosesParentOnQ<CVCTRL::CImageWnd>;

ImageProcess::BLEMISH Spot(int x, int y, int sx, int sy, double radius, double opacity)
{
    ImageProcess::BLEMISH b;
    b.x = x;
    b.y = y;
    b.sourceX = sx;
    b.sourceY = sy;
    b.radius = radius;
    b.opacity = opacity;
    return b;
}

int Run(const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CImageDataInfo photo, display;
    if (!viewtest::LoadPngPhoto(photoPath, photo, 1) || !display.New(photo.width, photo.height, 3, 1)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    photo.CopyRect(display, 0, 0, 0, 0, photo.width, photo.height);
    Host host;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 880, 560}, "Blemish panel", 0, 0))
        return 3;
    View view;
    if (!view.Create({8, 8, 448, 448}, host.m_hWnd, 1))
        return 3;
    Panel panel;
    if (!panel.Create(456, 8, 316, host.m_hWnd))
        return 3;
    CVCTRL::IMGWND_TOOL::CBlemishTool tool;
    g_tool = &tool;
    view.SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    view.SetImage(&display, &photo, nullptr, nullptr);
    view.CenterOnImagePoint(256, 200);
    // Two spots on the cheeks, their sources on clear skin.
    tool.m_blemishes = {Spot(188, 150, 175, 100, 9.0, 0.8), Spot(258, 150, 240, 98, 14.0, 0.55)};
    tool.m_blemishInfo.resize(2);
    tool.m_notifyWnd = panel.m_hWnd;
    panel.SetTool(&tool);
    view.AddTool(&tool);
    tool.OnZoomChanged();
    panel.UpdateControls();
    platform::ShowWindow(panel.m_hWnd, SW_SHOW);
    tool.SelectBlemish(1);
    platform::appkit::PumpPendingMessages();
    Say("ready " + std::to_string(panel.m_sizeSlider.value) + " " + std::to_string(panel.m_opacitySlider.value));
    const CVCTRL::CSlider& size = panel.m_sizeSlider;
    Say("thumb " + x11check::Text(x11check::BoxCentreOnScreen(size.m_hWnd, size.thumbRect)));
    platform::SetFocus(view.m_hWnd);
    x11check::RunMessageLoop();
    g_tool = nullptr;
    view.RemoveAllTools();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
