// The navigator section on an X display: "run <status file> <photo>" shows the photo in a main
// view beside a panel column holding the section with its zoom controls. The section's small
// copy appears after its refresh delay ("small <w>x<h>"); every view change of the main view
// is written as "view <mode> <step>". "ready <x> <y>" gives the screen point of the section's
// one-to-one button; the key 'q' ends it.
#include <fstream>
#include <iostream>
#include <string>

#include "foundation/wic_wrappers.h"
#include "imageview/navi_panel.h"
#include "platform/appkit/message_loop.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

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

// Writes the main view's zoom as it changes.
class ZoomWatcher : public CVCTRL::INavigatorCtrl {
public:
    explicit ZoomWatcher(platform::appkit::CWnd* window) : INavigatorCtrl(window) {}
    void OnImageChanged(int, int) override {}
    void OnViewChanged(const float*, int, int, int mode, int step) override
    {
        Say("view " + std::to_string(mode) + " " + std::to_string(step));
    }
    void SetNavigationLocked(int) override {}
};

// Writes the small copy's size once it shows.
class Section : public CVCTRL::CNaviPanel {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CNaviPanel::WindowProc(message, wParam, lParam);
        if (message == WM_TIMER && subPanel.view.HasImage())
            Say("small " + std::to_string(subPanel.view.m_imageWidth) + "x" +
                std::to_string(subPanel.view.m_imageHeight));
        return result;
    }
};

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

int Run(const char* statusPath, const char* photoPath)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    CImageDataInfo photo;
    if (!LoadPhoto(photoPath, photo)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    Host host;
    host.colorIndex = 22;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 960, 560}, "Navigator", 0, 0))
        return 3;
    Host column;
    column.colorIndex = 19;
    if (!column.CreateWnd(WS_CHILD | WS_VISIBLE, {540, 0, 860, 460}, "column", host.m_hWnd, 2))
        return 3;
    View main;
    if (!main.Create({8, 8, 532, 452}, host.m_hWnd, 1))
        return 3;
    main.m_notifyNavigators = 1;
    Section section;
    section.zoomControls = 1;
    if (!section.CreateSection(0, "navigator", column.m_hWnd, 1000))
        return 4;
    ZoomWatcher watcher(&host);
    watcher.m_view = &main;
    section.m_view = &main;
    main.SetImage(&photo, nullptr, nullptr, nullptr);
    const int step = 7;
    main.SetZoom(CVCTRL::kZoomStepMode, &step, nullptr);
    main.CenterOnImagePoint(180, 130);
    platform::appkit::PumpPendingMessages();
    POINT button{0, 0};
    RECT r{};
    platform::GetClientRect(section.oneToOneButton.m_hWnd, r);
    button = {r.right / 2, r.bottom / 2};
    platform::ClientToScreen(section.oneToOneButton.m_hWnd, button);
    Say("ready " + std::to_string(button.x) + " " + std::to_string(button.y));
    platform::SetFocus(main.m_hWnd);
    platform::Message m;
    while (platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::cerr << "usage: navigator_panel_x11_check run <status file> <photo>\n";
    return 1;
}
