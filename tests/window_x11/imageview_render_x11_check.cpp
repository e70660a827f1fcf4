// An image view showing a photo on an X display: "run <status file> <photo>" shows the photo
// magnified 2:1 in a main view and whole in a navigator view beside it, whose frame tool
// marks the part the main view shows. A click in the navigator view centres the main view
// there ("centred <x>,<y>" in the status file); the key 'q' ends it.
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "foundation/wic_wrappers.h"
#include "imageview/navigator.h"
#include "platform/appkit/message_loop.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"

namespace {

std::ofstream g_status;
void Say(const std::string& line) { g_status << line << std::endl; }

class Host : public CVCTRL::CBaseWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DESTROY) {
            const LRESULT result = CBaseWnd::WindowProc(message, wParam, lParam);
            platform::PostQuitMessage(0);
            return result;
        }
        return CBaseWnd::WindowProc(message, wParam, lParam);
    }
};

class View : public CVCTRL::CImageWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR && wParam == 'q') {
            platform::PostMessage(platform::GetParent(m_hWnd), WM_CLOSE, 0, 0);
            return 0;
        }
        return CImageWnd::WindowProc(message, wParam, lParam);
    }
};

// The photo as 8-bit blue, green, red.
bool LoadPhoto(const char* path, CImageDataInfo& image)
{
    using namespace platform::codecs;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::unique_ptr<ImageDecoder> decoder;
    std::unique_ptr<FrameDecoder> frame;
    if (Failed(ReadFileBytes(path, bytes)) || Failed(OpenDecoder(Container::Png, bytes, decoder)) ||
        Failed(decoder->GetFrame(0, frame)))
        return false;
    CWICFormatConverter converter;
    if (Failed(converter.Create(std::shared_ptr<platform::BitmapSource>(std::move(frame)))))
        return false;
    const std::uint32_t w = converter.width, h = converter.height;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
    if (Failed(converter.object->CopyPixels(nullptr, w * 4, static_cast<std::uint32_t>(rows.size()), rows.data())) ||
        !image.New(static_cast<int>(w), static_cast<int>(h), 3, 1))
        return false;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            std::copy_n(&rows[(static_cast<std::size_t>(y) * w + x) * 4], 3, image.GetPixelPtr(x, y));
    return true;
}

View* g_main = nullptr;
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
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    CImageDataInfo photo;
    if (!LoadPhoto(photoPath, photo)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    NotifyHost host;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 860, 540}, "Image view", 0, 0))
        return 3;
    View main, navigator;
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
    platform::Message m;
    while (platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    main.RemoveAllTools();
    navigator.RemoveAllTools();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::cerr << "usage: imageview_render_x11_check run <status file> <photo>\n";
    return 1;
}
