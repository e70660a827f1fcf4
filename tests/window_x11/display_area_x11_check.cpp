// The image display area on an X display: "run <status file> <photo>" shows the photo in a
// top-level window whose client is a display area; the after view shows it warmed by a preview
// function, the before view as it is. The program writes "ready <x> <y> <x> <y>" (the screen
// centres of the bar's side-by-side and "1:1" buttons), then "layout <n>" and "zoom <mode>" as
// they change; once the views show the photo one to one side by side it writes up to eight
// "probe <x> <y> <rrggbb>" lines, screen points of the before view and the photo's colour
// there, and "probed". It ends when "<status file>.quit" appears.
#include <filesystem>
#include <iostream>
#include <string>

#include "imageview/image_display_area.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/imageview/test_photo.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

namespace {

std::string g_quitPath;
using x11check::Say;

constexpr std::uintptr_t kWatchTimer = 7;

// The retouching stand-in: the photo a little warmer.
void Warm(CVCTRL::CImageWnd*, CImageDataInfo* destination, const CImageDataInfo* source, double, int x, int y,
          const CImageDataInfo*)
{
    for (int row = 0; row < destination->height; ++row)
        for (int col = 0; col < destination->width; ++col) {
            const unsigned char* in = source->GetPixelPtr(x + col, y + row);
            unsigned char* out = destination->GetPixelPtr(col, row);
            out[0] = static_cast<unsigned char>(std::max(0, in[0] - 20));
            out[1] = in[1];
            out[2] = static_cast<unsigned char>(std::min(255, in[2] + 30));
        }
}

class Host : public x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd> {
public:
    CVCTRL::CImageDisplayArea* area = nullptr;
    const CImageDataInfo* photo = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kWatchTimer) {
            Watch();
            return 0;
        }
        if (message == WM_SIZE && area && area->m_hWnd) {
            const LRESULT result = QuitsWhenDestroyed::WindowProc(message, wParam, lParam);
            platform::MoveWindow(area->m_hWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), true);
            return result;
        }
        return QuitsWhenDestroyed::WindowProc(message, wParam, lParam);
    }

private:
    void Watch()
    {
        if (std::filesystem::exists(g_quitPath)) {
            DestroyWindow();
            return;
        }
        CVCTRL::CImageWnd& after = area->m_afterView;
        if (area->m_layout != layout_) {
            layout_ = area->m_layout;
            Say("layout " + std::to_string(layout_));
        }
        if (after.m_zoomMode != zoom_) {
            zoom_ = after.m_zoomMode;
            Say("zoom " + std::to_string(zoom_));
        }
        if (!probed_ && layout_ == CVCTRL::kIdaLeftRight && zoom_ == CVCTRL::kZoomOneToOne && ++settled_ > 5)
            Probe();
    }
    // Points of the before view over the photo, with the photo's colour there.
    void Probe()
    {
        probed_ = true;
        const CVCTRL::CImageWnd& before = area->m_beforeView;
        for (int i = 0; i < 8; ++i) {
            POINT client{before.m_originX + 20 + i * 37, before.m_originY + 30 + i * 41};
            if (client.x >= before.m_originX + before.m_visibleWidth ||
                client.y >= before.m_originY + before.m_visibleHeight)
                continue;
            const int ix = int((client.x - before.m_originX) / before.m_scale + before.m_viewRect[0]);
            const int iy = int((client.y - before.m_originY) / before.m_scale + before.m_viewRect[1]);
            const unsigned char* bgr = photo->GetPixelPtr(ix, iy);
            char rgb[8];
            std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", bgr[2], bgr[1], bgr[0]);
            Say("probe " + x11check::Text(x11check::OnScreen(before.m_hWnd, client)) + " " + rgb);
        }
        Say("probed");
    }
    int layout_ = -2;
    int zoom_ = -2;
    int settled_ = 0;
    bool probed_ = false;
};

int Run(const char* statusPath, const char* photoPath)
{
    g_quitPath = std::string(statusPath) + ".quit";
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    CImageDataInfo photo, warmed;
    if (!viewtest::LoadPngPhoto(photoPath, photo, 1) || !warmed.New(photo.width, photo.height, 3, 1)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    Warm(nullptr, &warmed, &photo, 1.0, 0, 0, nullptr);

    Host host;
    host.colorIndex = 22;
    host.photo = &photo;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 1000, 660}, "Display area", 0, 0))
        return 3;
    CVCTRL::CImageDisplayArea area;
    RECT client{};
    platform::GetClientRect(host.m_hWnd, client);
    if (!area.Create(client, host.m_hWnd, 1))
        return 4;
    host.area = &area;
    area.m_previewCallback = &Warm;
    area.m_afterView.m_notifyNavigators = 1;
    area.m_afterView.NotifyNavigators(CVCTRL::kNaviUpdated);
    if (area.SetImages(&warmed, &photo, nullptr, nullptr) != 1)
        return 5;
    platform::appkit::PumpPendingMessages();
    const POINT sideBySide = x11check::ClientCentreOnScreen(area.m_bar.m_leftRightButton.m_hWnd);
    const POINT oneToOne = x11check::ClientCentreOnScreen(area.m_bar.m_oneToOneButton.m_hWnd);
    platform::SetTimer(host.m_hWnd, kWatchTimer, 100);
    Say("ready " + x11check::Text(sideBySide) + " " + x11check::Text(oneToOne));
    platform::SetFocus(area.m_afterView.m_hWnd);
    x11check::RunMessageLoop();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
