// An image view showing a photo on an X display: "run <status file> <photo>" shows the photo
// magnified 2:1 in a main view and whole in a navigator view beside it, whose frame tool
// marks the part the main view shows. A click in the navigator view centres the main view
// there ("centred <x>,<y>" in the status file); the key 'r' closes the photo in the main view
// and opens its negative in its place ("reopened"), drawn from caches made anew; 'q' ends it.
#include <iostream>
#include <memory>
#include <string>

#include "imageview/navigator.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/imageview/test_photo.h"
#include "tests/window_x11/check_window.h"

namespace {

using x11check::Say;

using Host = x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd>;

// A view of the photo; the key 'q' closes the window round it.
using View = x11check::ClosesParentOnQ<CVCTRL::CImageWnd>;

class KeyView;
KeyView* g_main = nullptr;
CImageDataInfo* g_negative = nullptr;

// Either view with the focus: 'r' clears the main view's photo and shows its negative at the
// same place.
class KeyView : public View {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
CVCTRL::IMGWND_TOOL::CNaviRectTool* g_frame = nullptr;

// The frame follows what the main view shows.
void UpdateFrame()
{
    const float* r = g_main->m_viewRect;
    const float w = static_cast<float>(g_main->m_imageWidth), h = static_cast<float>(g_main->m_imageHeight);
    g_frame->m_frame[0] = r[0] / w;
    g_frame->m_frame[1] = r[1] / h;
    g_frame->m_frame[2] = r[2] / w;
    g_frame->m_frame[3] = r[3] / h;
    g_frame->UpdateFrame();
}

void OnFramePoint(CVCTRL::IImageWndTool*, int code, LPARAM parameter)
{
    if (code != CVCTRL::kToolChanged)
        return;
    const auto* uv = reinterpret_cast<const float*>(parameter);
    const int x = static_cast<int>(uv[0] * static_cast<float>(g_main->m_imageWidth));
    const int y = static_cast<int>(uv[1] * static_cast<float>(g_main->m_imageHeight));
    g_main->CenterOnImagePoint(x, y);
    UpdateFrame();
    Say("centred " + std::to_string(x) + "," + std::to_string(y));
}

LRESULT KeyView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wParam == 'r') {
        g_main->ClearImage(true);
        g_main->SetImage(g_negative, nullptr, nullptr, nullptr);
        g_main->CenterOnImagePoint(180, 130);
        UpdateFrame();
        platform::appkit::PumpPendingMessages();
        Say("reopened");
        return 0;
    }
    return View::WindowProc(message, wParam, lParam);
}

// Answers the frame tool's notification so that its callback runs.
class NotifyHost : public Host {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CVCTRL::WM_IMGWNDTOOL_NOTIFY)
            return 1;
        return Host::WindowProc(message, wParam, lParam);
    }
};

int Run(const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CImageDataInfo photo;
    if (!viewtest::LoadPngPhoto(photoPath, photo, 1)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    CImageDataInfo negative;
    negative = photo;
    for (int y = 0; y < negative.height; ++y)
        for (int x = 0; x < negative.width * negative.channels; ++x)
            negative.GetPixelPtr(0, y)[x] = static_cast<unsigned char>(255 - negative.GetPixelPtr(0, y)[x]);
    g_negative = &negative;
    NotifyHost host;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 860, 540}, "Image view", 0, 0))
        return 3;
    KeyView main, navigator;
    if (!main.Create({8, 8, 520, 432}, host.m_hWnd, 1) || !navigator.Create({528, 8, 752, 232}, host.m_hWnd, 2))
        return 3;
    CVCTRL::IMGWND_TOOL::CNavigator pan;
    CVCTRL::IMGWND_TOOL::CNaviRectTool frame;
    frame.m_notifyWnd = host.m_hWnd;
    frame.m_callback = OnFramePoint;
    g_main = &main;
    g_frame = &frame;
    main.AddTool(&pan);
    navigator.AddTool(&frame);
    const int twice = 7;
    main.SetZoom(CVCTRL::kZoomStepMode, &twice, nullptr);
    main.SetImage(&photo, nullptr, nullptr, nullptr);
    navigator.SetImage(&photo, nullptr, nullptr, nullptr);
    main.CenterOnImagePoint(180, 130);
    navigator.m_zoomCacheReady.Wait(-1);
    UpdateFrame();
    platform::appkit::PumpPendingMessages();
    Say("ready " + std::to_string(navigator.m_originX) + "," + std::to_string(navigator.m_originY) + " " +
        std::to_string(navigator.m_visibleWidth) + "x" + std::to_string(navigator.m_visibleHeight));
    platform::SetFocus(main.m_hWnd);
    x11check::RunMessageLoop();
    main.RemoveAllTools();
    navigator.RemoveAllTools();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
