// An image view on an X display: "run <status file>" shows a 400 × 300 view at (100, 100)
// with a tool that reports its drags and moves, and ends on the key 'q'. A drag released
// outside the window still ends in the view, and while space shows the unprocessed image the
// view keeps the capture after the release, so moves outside the window still reach it.
#include <string>

#include "imageview/image_wnd.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"

namespace {

using x11check::Say;

std::string At(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

class DragReporter : public CVCTRL::IImageWndTool {
public:
    DragReporter()
    {
        m_name = "drag_reporter";
        m_eventMask = CVCTRL::kToolEventLDrag | CVCTRL::kToolEventMouseMove;
    }
    int OnLDragBegin(WPARAM, POINT p) override
    {
        Say("begin " + At(p));
        return 1;
    }
    void OnLDragEnd(WPARAM, POINT p, int*) override { Say("end " + At(p)); }
    void OnMouseMove(WPARAM, POINT p) override { Say("move " + At(p)); }
};

using Host = x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd>;

class View : public x11check::ClosesParentOnQ<CVCTRL::CImageWnd> {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN && wParam == VK_SPACE)
            Say("space down");
        const LRESULT result = ClosesParentOnQ::WindowProc(message, wParam, lParam);
        if (message == WM_KEYDOWN && wParam == VK_SPACE)
            Say(std::string("original ") + (m_showOriginal ? "shown" : "hidden"));
        return result;
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CImageDataInfo image, preview;
    if (!image.New(800, 600, 3, 1) || !preview.New(800, 600, 3, 1))
        return 3;
    Host host;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 500, 400}, "Image view check", 0, 0))
        return 3;
    View view;
    if (!view.Create({0, 0, 400, 300}, host.m_hWnd, 1))
        return 3;
    view.SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    view.SetImage(&image, &preview, nullptr, nullptr);
    DragReporter reporter;
    view.AddTool(&reporter);
    platform::SetFocus(view.m_hWnd);
    Say("ready");
    x11check::RunMessageLoop();
    view.RemoveAllTools();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
