// An image view under a transparency mask on an X display: "run <status file> <photo>" shows
// the photo at 1:1 in a 16-bit, camera RGB view with a mask that is opaque round the face
// and fades to clear towards the edges, so the chequered pattern shows through. The key 'p'
// runs a preview that inverts a block over the face ("previewed <left>,<top>,<right>,<bottom>"
// in the status file, the client rectangle that paint updated); 'q' ends it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "imageview/image_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/imageview/test_photo.h"
#include "tests/window_x11/check_window.h"

namespace {

using x11check::Say;

using Host = x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd>;

// The view: 'p' runs one preview pass, 'q' closes the window round it.
class View : public x11check::ClosesParentOnQ<CVCTRL::CImageWnd> {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR && wParam == 'p') {
            RunPreviewPass();
            return 0;
        }
        return ClosesParentOnQ<CVCTRL::CImageWnd>::WindowProc(message, wParam, lParam);
    }
};

// Reports the update rectangle of the first paint after a preview.
class PaintWatch : public CVCTRL::IImageWndTool {
public:
    PaintWatch()
    {
        m_name = "paint_watch";
        m_uniqueName = 0;
        m_eventMask = CVCTRL::kToolEventDraw | CVCTRL::kToolEventProcessPreview;
    }
    void ProcessPreview(CImageDataInfo*, const CImageDataInfo*, int, int) override { previewed = true; }
    void Draw(platform::gfx::RenderTarget*, int, int, const RECT& update, const CVCTRL::UI_METRICS*,
              const CVCTRL::COLOR_SCHEME*) override
    {
        if (!previewed.exchange(false))
            return;
        Say("previewed " + std::to_string(update.left) + "," + std::to_string(update.top) + "," +
            std::to_string(update.right) + "," + std::to_string(update.bottom));
    }
    std::atomic<bool> previewed{false};
};

// The region as it is, with the block from (150, 60) to (330, 180) of the photo inverted.
void InvertBlock(CVCTRL::CImageWnd*, CImageDataInfo* destination, const CImageDataInfo* source, double, int x, int y,
                 const CImageDataInfo*)
{
    CVCTRL::CImageWnd::CopySourceRegion(*destination, *source, x, y);
    for (int row = std::max(0, 60 - y); row < std::min(destination->height, 180 - y); ++row)
        for (int column = std::max(0, 150 - x); column < std::min(destination->width, 330 - x); ++column) {
            auto* p = reinterpret_cast<std::uint16_t*>(destination->GetPixelPtr(column, row));
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint16_t>(65535 - p[c]);
        }
}

int Run(const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CImageDataInfo photo, source;
    if (!viewtest::LoadPngPhoto(photoPath, photo, 2) || !viewtest::LoadPngPhoto(photoPath, source, 2)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    ImageProcess::ColorProfile::Initialize();
    // Opaque inside an ellipse round the face, fading to clear over 60 pixels outside it.
    CImageDataInfo mask(photo.width, photo.height, 1, 1);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const double dx = (x - 240.0) / 150.0, dy = (y - 130.0) / 120.0;
            const double outside = (std::sqrt(dx * dx + dy * dy) - 1.0) * 130.0;
            mask.GetPixelPtr(x, y)[0] = static_cast<unsigned char>(255.0 * std::clamp(1.0 - outside / 60.0, 0.0, 1.0));
        }
    Host host;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 760, 540}, "Masked image view", 0, 0))
        return 3;
    View view;
    if (!view.Create({8, 8, 648, 432}, host.m_hWnd, 1))
        return 3;
    PaintWatch watch;
    view.AddTool(&watch);
    view.m_previewCallback = &InvertBlock;
    view.SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    view.SetImage(&photo, &source, nullptr, &mask);
    view.SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
    view.CenterOnImagePoint(256, 256);
    platform::appkit::PumpPendingMessages();
    Say("ready");
    platform::SetFocus(view.m_hWnd);
    x11check::RunMessageLoop();
    view.RemoveAllTools();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
