// The tile runner's cost: a run whose worker does nothing (the price of starting and joining
// the strip threads), and a memory-bound worker over a 6000 × 4000 BGRA image, with 1, 2, 4
// and all processors.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "foundation/image_data_info.h"
#include "foundation/tile_runner.h"
#include "platform/system/processor.h"
#include "platform/thread/thread_id.h"

namespace {

bool Nothing(std::int32_t, TILE_JOB*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
             unsigned char*, void*, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    return true;
}

// Brightens every sample of its strip with saturation: one read and one write per byte.
bool Brighten(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
              std::int32_t stride, unsigned char* pixels, void*, const CSelectedRegion*, std::int32_t, std::int32_t,
              TileProgressCallback)
{
    const std::size_t rowBytes = static_cast<std::size_t>(job->strip.right - job->strip.left) * bytesPerPixel;
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y) {
        unsigned char* row = pixels + static_cast<std::size_t>(y) * stride + job->strip.left * bytesPerPixel;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const unsigned value = row[i] + 3u;
            row[i] = static_cast<unsigned char>(value > 255u ? 255u : value);
        }
    }
    return true;
}

// The thread count a run from the window thread gets is the processor count itself.
void UseProcessors(int count)
{
    platform::SetProcessorCountForTesting(count);
    SetMainThreadId(platform::CurrentThreadId());
}

int AllProcessors() { return static_cast<int>(std::thread::hardware_concurrency()); }

void ProcessorArguments(benchmark::internal::Benchmark* bench)
{
    for (int count : {1, 2, 4})
        bench->Arg(count);
    if (AllProcessors() > 4)
        bench->Arg(AllProcessors());
}

void BM_EmptyWorker(benchmark::State& state)
{
    CImageDataInfo image(256, 256, 4, 1);
    UseProcessors(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunTiled(Nothing, true, image, nullptr, nullptr, nullptr));
    platform::SetProcessorCountForTesting(0);
}
BENCHMARK(BM_EmptyWorker)->Apply(ProcessorArguments)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MemoryBoundWorker(benchmark::State& state)
{
    CImageDataInfo image(6000, 4000, 4, 1);
    std::memset(image.GetData(), 100, static_cast<std::size_t>(image.stride) * image.height);
    UseProcessors(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunTiled(Brighten, true, image, nullptr, nullptr, nullptr));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.stride * image.height * 2);
    platform::SetProcessorCountForTesting(0);
}
BENCHMARK(BM_MemoryBoundWorker)->Apply(ProcessorArguments)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
