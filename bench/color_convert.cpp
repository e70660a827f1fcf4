// Converting a 6000 x 4000 16-bit photo from sRGB into CameraRGB: the strip-parallel
// ConvertImage against one single-threaded Little CMS call over the same buffer with the same
// transform. The ratio of the two wall times should stay at or below 1.2 / processor count.
// The save's conversion, from CameraRGB into 8-bit sRGB, is held the same way against one
// Little CMS call that writes 8-bit samples itself.
// "work" is the ratio of processor time spent (all threads): on a busy machine the wall ratio
// suffers from other processes, while work / processors is what an idle machine would give.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "foundation/image_data_info.h"
#include "foundation/tile_runner.h"
#include "imageprocess/color_convert.h"

using namespace ImageProcess::ColorProfile;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Photo {
    CImageDataInfo source{kWidth, kHeight, 3, 2};
    CImageDataInfo destination{kWidth, kHeight, 3, 2};
    CImageDataInfo saved{kWidth, kHeight, 3, 1};
    Photo()
    {
        std::mt19937 random(1);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(source.GetPixelPtr(0, y));
            for (int i = 0; i < kWidth * 3; ++i)
                row[i] = static_cast<std::uint16_t>(random());
        }
    }
};

Photo& SharedPhoto()
{
    static Photo photo;
    return photo;
}

double g_referenceSeconds = 0.0;
double g_referenceProcessorSeconds = 0.0;
double g_convertSeconds = 0.0;
double g_convertProcessorSeconds = 0.0;

double Target() { return 1.2 / GetProcessorCount(); }

// Processor time of the whole process, every thread included.
double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_OneLittleCmsCall(benchmark::State& state)
{
    Initialize();
    Photo& photo = SharedPhoto();
    cmsHTRANSFORM transform =
        cmsCreateTransform(GetStandardProfile(0).GetHandle(), TYPE_BGR_16, CameraRGBProfile.GetHandle(), TYPE_BGR_16,
                           INTENT_RELATIVE_COLORIMETRIC, TransformSlotFlags(SLOT_BGR_16, kTransformFlags));
    double best = 1e9;
    const double processorStart = ProcessorSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cmsDoTransformLineStride(transform, photo.source.GetData(), photo.destination.GetData(), kWidth, kHeight,
                                 photo.source.stride, photo.destination.stride, 0, 0);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    g_referenceProcessorSeconds = (ProcessorSeconds() - processorStart) / static_cast<double>(state.iterations());
    cmsDeleteTransform(transform);
    g_referenceSeconds = best;
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ConvertImage(benchmark::State& state)
{
    Initialize();
    Photo& photo = SharedPhoto();
    double best = 1e9;
    const double processorStart = ProcessorSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = photo.destination.ConvertColors(photo.source, 0, 0, SRGBToCameraRGB, nullptr);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok)
            state.SkipWithError("conversion failed");
        benchmark::ClobberMemory();
    }
    const double processorSeconds = (ProcessorSeconds() - processorStart) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    g_convertSeconds = best;
    g_convertProcessorSeconds = processorSeconds;
    if (g_referenceSeconds > 0.0) {
        state.counters["work"] = processorSeconds / g_referenceProcessorSeconds;
        state.counters["ratio"] = best / g_referenceSeconds;
        state.counters["target"] = Target();
    }
}

double g_savedReferenceSeconds = 0.0;

void BM_OneLittleCmsCallToEightBits(benchmark::State& state)
{
    Initialize();
    Photo& photo = SharedPhoto();
    cmsHTRANSFORM transform =
        cmsCreateTransform(CameraRGBProfile.GetHandle(), TYPE_BGR_16, GetStandardProfile(0).GetHandle(), TYPE_BGR_8,
                           INTENT_RELATIVE_COLORIMETRIC, TransformSlotFlags(SLOT_BGR_16, kTransformFlags));
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cmsDoTransformLineStride(transform, photo.source.GetData(), photo.saved.GetData(), kWidth, kHeight,
                                 photo.source.stride, photo.saved.stride, 0, 0);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(transform);
    g_savedReferenceSeconds = best;
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ConvertImageToEightBits(benchmark::State& state)
{
    Initialize();
    Photo& photo = SharedPhoto();
    const TRANSFORM_ENTRY* entry = Transforms::Get(CameraRGBProfile, GetStandardProfile(0), nullptr);
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = photo.saved.ConvertColors(photo.source, 0, 0, entry, nullptr);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok)
            state.SkipWithError("conversion failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    if (g_savedReferenceSeconds > 0.0) {
        state.counters["ratio"] = best / g_savedReferenceSeconds;
        state.counters["target"] = Target();
    }
}

} // namespace

BENCHMARK(BM_OneLittleCmsCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConvertImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OneLittleCmsCallToEightBits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConvertImageToEightBits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    // Conversions run as from the window thread, which gets every processor.
    SetMainThreadId(platform::CurrentThreadId());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_referenceSeconds > 0.0 && g_convertSeconds > 0.0)
        std::printf("\nratio ConvertImage / one Little CMS call (best wall times)  %.3f   (%.1f ms vs %.1f ms)\n"
                    "  target at most 1.2 / %d processors = %.3f; processor-time ratio %.3f\n",
                    g_convertSeconds / g_referenceSeconds, g_convertSeconds * 1e3, g_referenceSeconds * 1e3,
                    GetProcessorCount(), Target(), g_convertProcessorSeconds / g_referenceProcessorSeconds);
    benchmark::Shutdown();
    return 0;
}
