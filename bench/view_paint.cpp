// One whole repaint of a 1920 × 1080 image view showing a 6000 × 4000 16-bit CameraRGB photo
// on a headless display, at fit (zoomed copies ready) and at 1:1. The yardstick is the
// display chain alone on a frame of the same size: the frame uploaded, colour management
// (CameraRGB to sRGB), Dither and scale 1 into a 32-bit target. Both run on the calling
// thread with the chain's own worker threads. The masked 1:1 paint adds the chequered pattern
// and the region drawn with a transparency mask as its alpha.
//
// Each round paints the view once and runs the yardstick once, alternately, so that both see
// the same load; "ratio" is the median of the rounds' ratios (goals: 1.1 unmasked, 1.3
// masked), "ours_ms" and "chain_ms" the median times, "cores" the processors used.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "imageprocess/color_profile.h"
#include "imageprocess/d2d_device.h"
#include "imageprocess/d2d_dither_effect.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_renderer.h"
#include "foundation/tile_runner.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "uiframework/base_wnd.h"
#include "yardstick.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;

// A mask of the photo's size: opaque on the left, fading to clear on the right.
const CImageDataInfo& Mask()
{
    static const CImageDataInfo mask = [] {
        CImageDataInfo image(yardstick::kWidth, yardstick::kHeight, 1, 1);
        for (int y = 0; y < yardstick::kHeight; ++y)
            for (int x = 0; x < yardstick::kWidth; ++x)
                image.GetPixelPtr(x, y)[0] = static_cast<unsigned char>(255 - x * 255 / yardstick::kWidth);
        return image;
    }();
    return mask;
}

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The view on its host, showing the photo at the zoom.
struct View {
    CVCTRL::CBaseWnd host;
    std::unique_ptr<CVCTRL::CImageWnd> view;
    std::string problem;

    View(int mode, bool masked)
    {
        const CImageDataInfo& photo = yardstick::OurPicture();
        if (!platform::UseHeadlessBackend() ||
            !host.CreateWnd(WS_VISIBLE, {0, 0, kViewWidth, kViewHeight}, "host", 0, 0)) {
            problem = "no headless display";
            return;
        }
        view = std::make_unique<CVCTRL::CImageWnd>();
        if (!view->Create({0, 0, kViewWidth, kViewHeight}, host.m_hWnd, 1)) {
            problem = "no view";
            return;
        }
        view->SetZoom(mode, nullptr, nullptr);
        if (!view->SetImage(const_cast<CImageDataInfo*>(&photo), nullptr, nullptr, masked ? &Mask() : nullptr)) {
            problem = "image refused";
            return;
        }
        view->SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
        view->m_zoomCacheReady.Wait(-1);
        Paint();
        if (!view->m_dispBitmap)
            problem = "nothing drawn";
    }
    ~View()
    {
        if (view)
            view->ClearImage(false);
        view.reset();
        if (host.m_hWnd)
            host.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    void Paint()
    {
        view->Redraw(true, false);
        platform::appkit::PumpPendingMessages();
    }
};

// The yardstick: the chain alone on a frame of the view's size.
struct Chain {
    ImageProcess::D2D::BitmapRenderer renderer;
    std::shared_ptr<platform::gfx::Bitmap> bitmap;
    std::vector<std::uint16_t> frame;
    std::vector<std::uint8_t> window;
    std::shared_ptr<platform::gfx::RenderTarget> target;
    std::string problem;

    Chain()
    {
        using namespace ImageProcess::D2D;
        const CImageDataInfo& photo = yardstick::OurPicture();
        DeviceInfo info;
        std::shared_ptr<platform::gfx::DrawingContext> context;
        if (Failed(GetDeviceInfo(info)) || Failed(info.d2dDevice->CreateDeviceContext(context))) {
            problem = "no drawing context";
            return;
        }
        renderer.CreateDeviceResources(context);
        bitmap = std::make_shared<platform::gfx::Bitmap>(platform::gfx::SizeU{kViewWidth, kViewHeight},
                                                         platform::gfx::PixelFormat::R16G16B16A16Unorm);
        renderer.SetBitmap(bitmap);
        CWICColorContext camera;
        ImageProcess::ColorProfile::CameraRGBProfile.ToWICColorContext(camera);
        renderer.SetColorContextsFromWIC(nullptr, &camera);
        renderer.SetOutputSize({static_cast<float>(kViewWidth), static_cast<float>(kViewHeight)});
        const float offset[2] = {0, 0}, size[2] = {yardstick::kWidth, yardstick::kHeight};
        renderer.GetDitherEffect()->SetValue(DITHER_PROP_OFFSET_IN_SRC, offset);
        renderer.GetDitherEffect()->SetValue(DITHER_PROP_SRC_SIZE, size);
        renderer.GetDitherEffect()->SetValue(DITHER_PROP_ENABLED, std::uint32_t{1});
        // The frame as the bitmap takes it: four 16-bit components per pixel.
        frame.resize(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x) {
                const auto* p = reinterpret_cast<const std::uint16_t*>(photo.GetPixelPtr(x, y));
                std::uint16_t* q = &frame[(static_cast<std::size_t>(y) * kViewWidth + x) * 4];
                q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 65535;
            }
        window.resize(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
        CreateD2DFactory()->CreateBitmapRenderTarget({window.data(), kViewWidth, kViewHeight, kViewWidth * 4}, target);
        if (!Run())
            problem = "drawing failed";
    }
    bool Run()
    {
        bitmap->CopyFromMemory(nullptr, frame.data(), kViewWidth * 8);
        target->BeginDraw();
        target->DrawImage(*renderer.GetOutput(), {0.0f, 0.0f}, platform::gfx::InterpolationMode::NearestNeighbor);
        const bool drawn = Succeeded(target->EndDraw());
        benchmark::DoNotOptimize(window.data());
        return drawn;
    }
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Paint(benchmark::State& state, int mode, bool masked)
{
    ImageProcess::ColorProfile::Initialize();
    View view(mode, masked);
    Chain chain;
    if (!view.problem.empty() || !chain.problem.empty())
        return state.SkipWithError((view.problem + chain.problem).c_str());
    std::vector<double> ours, theirs, ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        view.Paint();
        const auto painted = Clock::now();
        if (!chain.Run())
            return state.SkipWithError("drawing failed");
        const auto done = Clock::now();
        ours.push_back(Milliseconds(painted - start));
        theirs.push_back(Milliseconds(done - painted));
        ratios.push_back(ours.back() / theirs.back());
        state.SetIterationTime(ours.back() / 1000.0);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ours_ms"] = Median(ours);
    state.counters["chain_ms"] = Median(theirs);
    state.counters["cores"] = GetProcessorCount();
    std::printf("%s%s: %zu rounds, ours %.2f ms, chain %.2f ms (medians); median ratio %.3f; %d cores\n",
                mode == CVCTRL::kZoomFit ? "fit" : "1:1", masked ? " masked" : "", ratios.size(), Median(ours),
                Median(theirs), Median(ratios), GetProcessorCount());
}

void PaintFit(benchmark::State& state) { Paint(state, CVCTRL::kZoomFit, false); }
void PaintOneToOne(benchmark::State& state) { Paint(state, CVCTRL::kZoomOneToOne, false); }
void PaintMaskedOneToOne(benchmark::State& state) { Paint(state, CVCTRL::kZoomOneToOne, true); }

void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
}

BENCHMARK(PaintFit)->Apply(Configure);
BENCHMARK(PaintOneToOne)->Apply(Configure);
BENCHMARK(PaintMaskedOneToOne)->Apply(Configure);

} // namespace

int main(int argc, char** argv)
{
    // A monitor larger than the view, since top-level windows keep within its work area.
    if (platform::UseHeadlessBackend())
        platform::SetMonitors({{"BENCH", {0, 0, 3840, 2160}, {0, 0, 3840, 2160}, true, 96, ""}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
