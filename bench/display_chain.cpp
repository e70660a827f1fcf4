// The display chain on the processor: a 1920 × 1080 frame cut from a 6000 × 4000 64bppPRGBA
// picture, uploaded into the view's bitmap and drawn through colour management (Adobe RGB
// (1998) to sRGB), Dither on and scale 1 into a 32-bit window target, against Little CMS
// transforming the same frame (16-bit in, 8-bit out) split over as many threads. The
// "ratio" counter is our wall time over Little CMS's (target: at most 2) and only means
// something on a quiet machine; "work" is the ratio of processor time (all threads), which
// other processes disturb less.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "imageprocess/d2d_device.h"
#include "imageprocess/d2d_dither_effect.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_renderer.h"
#include "platform/color/builtin_profiles.h"

namespace {

constexpr std::uint32_t kWidth = 6000, kHeight = 4000;
constexpr std::uint32_t kFrameX = 2000, kFrameY = 1500, kFrameWidth = 1920, kFrameHeight = 1080;

// Opaque premultiplied red, green, blue, alpha: gradients with noise on top.
const std::vector<std::uint16_t>& Picture()
{
    static const std::vector<std::uint16_t> picture = [] {
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        std::mt19937 random(1);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                std::uint16_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                for (std::uint32_t c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint16_t>((x * 7 + y * 5 + c * 9000) % 50000 + random() % 8000);
                p[3] = 65535;
            }
        return pixels;
    }();
    return picture;
}

const std::uint16_t* FrameStart() { return &Picture()[(static_cast<std::size_t>(kFrameY) * kWidth + kFrameX) * 4]; }

double g_littleCmsSeconds = 0.0;
double g_littleCmsWork = 0.0;

// Processor time of the whole process, every thread included.
double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_LittleCms(benchmark::State& state)
{
    const auto& adobeBytes = platform::BuiltinProfileBytes(1);
    const auto& srgbBytes = platform::BuiltinProfileBytes(0);
    cmsHPROFILE adobe = cmsOpenProfileFromMem(adobeBytes.data(), static_cast<cmsUInt32Number>(adobeBytes.size()));
    cmsHPROFILE srgb = cmsOpenProfileFromMem(srgbBytes.data(), static_cast<cmsUInt32Number>(srgbBytes.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(adobe, TYPE_RGBA_16, srgb, TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_NOCACHE);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const std::uint16_t* frame = FrameStart();
    const double work = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                const std::uint32_t y0 = kFrameHeight * t / threads, y1 = kFrameHeight * (t + 1) / threads;
                cmsDoTransformLineStride(transform, frame + static_cast<std::size_t>(y0) * kWidth * 4,
                                         out.data() + static_cast<std::size_t>(y0) * kFrameWidth * 4, kFrameWidth,
                                         y1 - y0, kWidth * 8, kFrameWidth * 4, 0, 0);
            });
        for (auto& worker : workers)
            worker.join();
        benchmark::DoNotOptimize(out.data());
    }
    g_littleCmsSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    g_littleCmsWork = (ProcessorSeconds() - work) / static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    cmsDeleteTransform(transform);
    cmsCloseProfile(adobe);
    cmsCloseProfile(srgb);
}
BENCHMARK(BM_LittleCms)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DisplayChain(benchmark::State& state)
{
    using namespace ImageProcess::D2D;
    DeviceInfo info;
    std::shared_ptr<platform::gfx::DrawingContext> context;
    if (Failed(GetDeviceInfo(info)) || Failed(info.d2dDevice->CreateDeviceContext(context))) {
        state.SkipWithError("no drawing context");
        return;
    }
    BitmapRenderer renderer;
    renderer.CreateDeviceResources(context);
    auto bitmap = std::make_shared<platform::gfx::Bitmap>(platform::gfx::SizeU{kFrameWidth, kFrameHeight},
                                                          platform::gfx::PixelFormat::R16G16B16A16Unorm);
    renderer.SetBitmap(bitmap);
    renderer.SetColorContextsFromWIC(nullptr, &GetStandardColorContext(1));
    renderer.SetOutputSize({static_cast<float>(kFrameWidth), static_cast<float>(kFrameHeight)});
    const float offset[2] = {kFrameX, kFrameY}, size[2] = {kWidth, kHeight};
    renderer.GetDitherEffect()->SetValue(DITHER_PROP_OFFSET_IN_SRC, offset);
    renderer.GetDitherEffect()->SetValue(DITHER_PROP_SRC_SIZE, size);
    renderer.GetDitherEffect()->SetValue(DITHER_PROP_ENABLED, std::uint32_t{1});

    std::vector<std::uint8_t> window(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
    std::shared_ptr<platform::gfx::RenderTarget> target;
    CreateD2DFactory()->CreateBitmapRenderTarget({window.data(), kFrameWidth, kFrameHeight, kFrameWidth * 4}, target);
    const double work = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bitmap->CopyFromMemory(nullptr, FrameStart(), kWidth * 8);
        target->BeginDraw();
        target->DrawImage(*renderer.GetOutput(), {0.0f, 0.0f}, platform::gfx::InterpolationMode::NearestNeighbor);
        if (Failed(target->EndDraw())) {
            state.SkipWithError("drawing failed");
            return;
        }
        benchmark::DoNotOptimize(window.data());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    const double ourWork = (ProcessorSeconds() - work) / static_cast<double>(state.iterations());
    if (g_littleCmsSeconds > 0.0) {
        state.counters["ratio"] = seconds / g_littleCmsSeconds;
        state.counters["work"] = ourWork / g_littleCmsWork;
    }
}
BENCHMARK(BM_DisplayChain)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
