// One paint of a 1920 × 1080 image view showing a 6000 × 4000 16-bit CameraRGB photo on a
// headless display, at fit (zoomed copies ready) and at 1:1. The yardstick is the display
// chain alone on a frame of the same size in the same run: the frame uploaded, colour
// management (CameraRGB to sRGB), Dither and scale 1 into a 32-bit target. Both run on the
// calling thread with the chain's own worker threads. The masked 1:1 paint adds the
// chequered pattern and the region drawn with a transparency mask as its alpha.
#include <memory>

#include "imageprocess/color_profile.h"
#include "imageprocess/d2d_device.h"
#include "imageprocess/d2d_dither_effect.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_renderer.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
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

void PaintOurs(benchmark::State& state, int mode, bool masked = false)
{
    ImageProcess::ColorProfile::Initialize();
    const CImageDataInfo& photo = yardstick::OurPicture();
    if (!platform::UseHeadlessBackend())
        return state.SkipWithError("no headless display");
    CVCTRL::CBaseWnd host;
    if (!host.CreateWnd(WS_VISIBLE, {0, 0, kViewWidth, kViewHeight}, "host", 0, 0))
        return state.SkipWithError("no host");
    auto view = std::make_unique<CVCTRL::CImageWnd>();
    if (!view->Create({0, 0, kViewWidth, kViewHeight}, host.m_hWnd, 1))
        return state.SkipWithError("no view");
    view->SetZoom(mode, nullptr, nullptr);
    if (!view->SetImage(const_cast<CImageDataInfo*>(&photo), nullptr, nullptr, masked ? &Mask() : nullptr))
        return state.SkipWithError("image refused");
    view->SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
    view->m_zoomCacheReady.Wait(-1);
    view->Redraw(true, false);
    platform::appkit::PumpPendingMessages();
    if (!view->m_dispBitmap)
        return state.SkipWithError("nothing drawn");
    for (auto _ : state) {
        view->Redraw(true, false);
        platform::appkit::PumpPendingMessages();
    }
    view->ClearImage(false);
    view.reset();
    host.DestroyWindow();
    platform::appkit::PumpPendingMessages();
}

void PaintChain(benchmark::State& state)
{
    using namespace ImageProcess::D2D;
    ImageProcess::ColorProfile::Initialize();
    const CImageDataInfo& photo = yardstick::OurPicture();
    DeviceInfo info;
    std::shared_ptr<platform::gfx::DrawingContext> context;
    if (Failed(GetDeviceInfo(info)) || Failed(info.d2dDevice->CreateDeviceContext(context)))
        return state.SkipWithError("no drawing context");
    BitmapRenderer renderer;
    renderer.CreateDeviceResources(context);
    auto bitmap = std::make_shared<platform::gfx::Bitmap>(platform::gfx::SizeU{kViewWidth, kViewHeight},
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
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x) {
            const auto* p = reinterpret_cast<const std::uint16_t*>(photo.GetPixelPtr(x, y));
            std::uint16_t* q = &frame[(static_cast<std::size_t>(y) * kViewWidth + x) * 4];
            q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 65535;
        }
    std::vector<std::uint8_t> window(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
    std::shared_ptr<platform::gfx::RenderTarget> target;
    CreateD2DFactory()->CreateBitmapRenderTarget({window.data(), kViewWidth, kViewHeight, kViewWidth * 4}, target);
    for (auto _ : state) {
        bitmap->CopyFromMemory(nullptr, frame.data(), kViewWidth * 8);
        target->BeginDraw();
        target->DrawImage(*renderer.GetOutput(), {0.0f, 0.0f}, platform::gfx::InterpolationMode::NearestNeighbor);
        if (Failed(target->EndDraw()))
            return state.SkipWithError("drawing failed");
        benchmark::DoNotOptimize(window.data());
    }
}

void PaintFitOurs(benchmark::State& state) { PaintOurs(state, CVCTRL::kZoomFit); }
void PaintFitChain(benchmark::State& state) { PaintChain(state); }
void PaintOneToOneOurs(benchmark::State& state) { PaintOurs(state, CVCTRL::kZoomOneToOne); }
void PaintOneToOneChain(benchmark::State& state) { PaintChain(state); }
void PaintMaskedOneToOneOurs(benchmark::State& state) { PaintOurs(state, CVCTRL::kZoomOneToOne, true); }
void PaintMaskedOneToOneChain(benchmark::State& state) { PaintChain(state); }

BENCHMARK(PaintFitOurs)->Apply(yardstick::Configure);
BENCHMARK(PaintFitChain)->Apply(yardstick::Configure);
BENCHMARK(PaintOneToOneOurs)->Apply(yardstick::Configure);
BENCHMARK(PaintOneToOneChain)->Apply(yardstick::Configure);
BENCHMARK(PaintMaskedOneToOneOurs)->Apply(yardstick::Configure);
BENCHMARK(PaintMaskedOneToOneChain)->Apply(yardstick::Configure);

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv, "Chain"); }
