// The hands-on tools on an X display: "run <status file> <photo>" shows the photo twice at one
// to one: on the left with the skin-mask brush attached, whose preview tints the painted mask,
// on the right with the blemish tool. It reports in the status file:
//   ready                     both views are up
//   stroke <painted>/<probed> after a brush stroke: of the mask probes along client row 220
//                             of the left view between x 100 and 340, how many are painted
//   spots <n>                 the blemish tool's spot count after each of its changes
// The key 'q' ends it.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "imageview/blemish_tool.h"
#include "imageview/pair_brush_tool.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/imageview/test_photo.h"
#include "tests/window_x11/check_window.h"

namespace {

using x11check::Say;

CVCTRL::IMGWND_TOOL::CPairBrushTool* g_brush = nullptr;
CVCTRL::IMGWND_TOOL::CBlemishTool* g_blemish = nullptr;
CVCTRL::CImageWnd* g_brushView = nullptr;

// A warm tint over the painted mask.
void TintMask(CVCTRL::IMGWND_TOOL::CBrushTool*, CImageDataInfo* destination, const CImageDataInfo*,
              CSelectedRegion* mask, int, int)
{
    for (int y = 0; y < destination->height; ++y)
        for (int x = 0; x < destination->width; ++x) {
            const int mx = x - mask->x, my = y - mask->y;
            if (mx < 0 || my < 0 || mx >= mask->mask.width || my >= mask->mask.height)
                continue;
            const int m = reinterpret_cast<const std::uint16_t*>(mask->mask.GetPixelPtr(mx, my))[0] >> 8;
            if (m == 0)
                continue;
            unsigned char* p = destination->GetPixelPtr(x, y);
            const int tint[3] = {40, 120, 255}; // blue, green, red
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>((p[c] * (255 - m / 2) + tint[c] * (m / 2)) / 255);
        }
}

class Host : public x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd> {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CVCTRL::WM_IMGWNDTOOL_NOTIFY) {
            if (g_brush && g_brushView && wParam == CVCTRL::kToolChangeEnded && g_brush->m_owner)
                ReportStroke();
            if (g_blemish && g_blemish->m_owner &&
                (wParam == CVCTRL::kToolChanged || wParam == CVCTRL::kToolItemsReset))
                Say("spots " + std::to_string(g_blemish->m_blemishes.size()));
            return 0;
        }
        return QuitsWhenDestroyed::WindowProc(message, wParam, lParam);
    }

private:
    static void ReportStroke()
    {
        const CSelectedRegion& canvas = g_brush->CurrentCanvas()->canvas;
        const CVCTRL::CImageWnd& v = *g_brushView;
        int painted = 0, probed = 0;
        for (int x = 100; x <= 340; x += 20) {
            const int ix = static_cast<int>((x - v.m_originX) / v.m_scale + v.m_viewRect[0]);
            const int iy = static_cast<int>((220 - v.m_originY) / v.m_scale + v.m_viewRect[1]);
            ++probed;
            if (canvas.IsValid() && ix >= 0 && iy >= 0 && ix < canvas.mask.width && iy < canvas.mask.height &&
                reinterpret_cast<const std::uint16_t*>(canvas.mask.GetPixelPtr(ix, iy))[0] > 0)
                ++painted;
        }
        Say("stroke " + std::to_string(painted) + "/" + std::to_string(probed));
    }
};

// A view of the photo; the key 'q' closes the window round it.
using View = x11check::ClosesParentOnQ<CVCTRL::CImageWnd>;

int Run(const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CImageDataInfo photo, brushDisplay, blemishDisplay;
    if (!viewtest::LoadPngPhoto(photoPath, photo, 1) || !brushDisplay.New(photo.width, photo.height, 3, 1) ||
        !blemishDisplay.New(photo.width, photo.height, 3, 1)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    photo.CopyRect(brushDisplay, 0, 0, 0, 0, photo.width, photo.height);
    photo.CopyRect(blemishDisplay, 0, 0, 0, 0, photo.width, photo.height);
    Host host;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 1000, 560}, "Blemish and brush", 0, 0))
        return 3;
    View brushView, blemishView;
    if (!brushView.Create({8, 8, 448, 448}, host.m_hWnd, 1) || !blemishView.Create({456, 8, 896, 448}, host.m_hWnd, 2))
        return 3;
    CVCTRL::IMGWND_TOOL::CPairBrushTool brush;
    CVCTRL::IMGWND_TOOL::CBlemishTool blemish;
    brush.m_paintSetting.size = 40;
    brush.m_previewCallback = &TintMask;
    brush.m_notifyWnd = host.m_hWnd;
    blemish.m_notifyWnd = host.m_hWnd;
    blemish.m_size = 60;
    g_brush = &brush;
    g_blemish = &blemish;
    g_brushView = &brushView;
    for (View* v : {&brushView, &blemishView})
        v->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    brushView.SetImage(&brushDisplay, &photo, nullptr, nullptr);
    blemishView.SetImage(&blemishDisplay, &photo, nullptr, nullptr);
    brushView.CenterOnImagePoint(256, 200);
    blemishView.CenterOnImagePoint(256, 200);
    brushView.AddTool(&brush);
    brush.SetRegion(nullptr);
    blemishView.AddTool(&blemish);
    platform::appkit::PumpPendingMessages();
    Say("ready");
    platform::SetFocus(brushView.m_hWnd);
    x11check::RunMessageLoop();
    g_brush = nullptr;
    g_blemish = nullptr;
    brushView.RemoveAllTools();
    blemishView.RemoveAllTools();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
