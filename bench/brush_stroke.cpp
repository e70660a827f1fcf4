// A brush stroke through the whole engine against its stamps painted directly: 400 pointer
// positions across a 6000 × 4000 16-bit photo with an outer radius of 40 pixels, from
// BeginStroke to the end of EndStroke (the positions recorded by the pointer tracker, the stroke
// thread walks and stamps them and renders the changed rectangle, the view's preview runs
// again), against CreateBrushRegion and PaintRegion of as many stamps called in a loop.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "imageview/brush_tool.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "uiframework/base_wnd.h"
#include "yardstick.h"

namespace {

using CVCTRL::IMGWND_TOOL::CBrushTool;

constexpr int kPoints = 400;
constexpr POINT kStart{100, 300}; // client point of the view at one to one
// Stamps the engine placed for the stroke (its path repeats each joint of the pointer
// positions, so positions one pixel apart give a stamp about every 5 pixels); the direct loop
// paints as many, evenly along the same line.
std::int64_t g_engineStamps = 73;

template <class Condition>
void WaitFor(Condition condition)
{
    while (!condition())
        std::this_thread::yield();
}

// A host window with a view of the photo at one to one and the brush attached: size 40 with
// feather 100 on a 1000-pixel monitor gives radii 20 and 40.
struct Scene {
    Scene()
    {
        unsetenv("DISPLAY"); // the injected pointer feed alone
        platform::UseHeadlessBackend();
        platform::SetMonitors({{"BENCH", {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, true, 96, ""}});
        const CImageDataInfo& photo = yardstick::OurPicture();
        display.New(photo.width, photo.height, 3, 2);
        photo.CopyRect(display, 0, 0, 0, 0, photo.width, photo.height);
        host.CreateWnd(WS_VISIBLE, {0, 0, 900, 700}, "bench", 0, 0);
        view.Create({10, 10, 810, 610}, host.m_hWnd, 1);
        view.SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        view.SetImage(&display, &photo, nullptr, nullptr);
        view.CenterOnImagePoint(3000, 2000);
        view.m_zoomCacheReady.Wait(-1);
        brush.m_setting.size = 40;
        view.AddTool(&brush);
        brush.SetRegion(nullptr);
        platform::appkit::PumpPendingMessages();
        WaitFor([&] {
            life_lock stroke(brush.m_strokeLock);
            return brush.m_stamp.IsValid();
        });
    }
    ~Scene() { view.RemoveAllTools(); }

    CImageDataInfo display;
    CVCTRL::CBaseWnd host;
    CVCTRL::CImageWnd view;
    CBrushTool brush;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void StrokeOurs(benchmark::State& state)
{
    Scene& s = TheScene();
    POINT origin{0, 0};
    platform::ClientToScreen(s.view.m_hWnd, origin);
    std::int64_t stamps = 0;
    for (auto _ : state) {
        const std::int64_t before = s.brush.m_stampsPlaced;
        s.brush.BeginStroke(kStart);
        // The positions as the hook procedure records them (the hook's own delivery is
        // bench_mouse_tracker's).
        for (int i = 1; i < kPoints; ++i)
            s.brush.m_tracker.AddPoint({origin.x + kStart.x + i, origin.y + kStart.y});
        s.brush.EndStroke();
        stamps = s.brush.m_stampsPlaced - before;
    }
    g_engineStamps = stamps;
    state.counters["stamps"] = static_cast<double>(stamps);
}
BENCHMARK(StrokeOurs)->Apply(yardstick::Configure);

void StrokeDirect(benchmark::State& state)
{
    Scene& s = TheScene();
    CSelectedRegion& canvas = s.brush.CurrentCanvas()->canvas;
    const int left = static_cast<int>(s.view.m_viewRect[0]) + kStart.x - s.view.m_originX;
    const int top = static_cast<int>(s.view.m_viewRect[1]) + kStart.y - s.view.m_originY;
    for (auto _ : state) {
        CSelectedRegion stamp;
        const int R = CBrushTool::CreateBrushRegion(stamp, 20, 40, 100);
        for (std::int64_t i = 0; i < g_engineStamps; ++i) {
            stamp.x = left + static_cast<int>(i * (kPoints - 1) / std::max<std::int64_t>(1, g_engineStamps - 1)) - R;
            stamp.y = top - R;
            CBrushTool::PaintRegion(canvas, stamp, 0, 100, yardstick::OurPicture(), nullptr, nullptr);
        }
        benchmark::DoNotOptimize(canvas.mask.GetData());
    }
    state.counters["stamps"] = static_cast<double>(g_engineStamps);
}
BENCHMARK(StrokeDirect)->Apply(yardstick::Configure);

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv, "Direct"); }
