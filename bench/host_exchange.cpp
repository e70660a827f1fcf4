// A filter run's pixel border on a 6000 x 4000 16-bit three-channel host layer: importing the
// host block (host scale onto ours, then the host's profile, sRGB, into CameraRGB) and writing
// the result back (CameraRGB into the host's profile, then every changed pixel into the output
// block on the host's scale; here every pixel changed), against Little CMS converting the
// same pixels both ways directly on as many threads as our runner uses. Our round and
// the yardstick's alternate inside each iteration, so both see the same load; the counter
// "ratio" is the median of the rounds' ratios (target at most 1.3) and "work" the same for
// processor time, which a loaded machine disturbs less.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "foundation/exchange_block.h"
#include "app/host_image.h"
#include "foundation/tile_runner.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/color_transforms.h"

using namespace ImageProcess::ColorProfile;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kStride = kWidth * 6;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Exchange {
    NS_PSFILTER::ExchangeImage in, out;
    CImageDataInfo imported, result, values;
    // The yardstick's buffers: the host rows as Little CMS sees 16-bit samples, and two images.
    std::vector<std::uint16_t> hostRows;
    CImageDataInfo working{kWidth, kHeight, 3, 2};
    CImageDataInfo back{kWidth, kHeight, 3, 2};
    bool ready = false;

    Exchange()
    {
        Initialize();
        hostRows.resize(std::size_t(kWidth) * 3 * kHeight);
        std::mt19937 random(1);
        for (int y = 0; y < kHeight; ++y)
            for (int i = 0; i < kWidth * 3; ++i)
                hostRows[std::size_t(y) * kWidth * 3 + std::size_t(i)] =
                    static_cast<std::uint16_t>((i * 7 + y * 5) % 30000 + int(random() % 2768));
        ready = in.Create(NS_PSFILTER::ExchangeName(getpid(), "img_in"), kWidth, kHeight, 3, 16, kStride,
                          hostRows.data()) &&
                out.Create(NS_PSFILTER::ExchangeName(getpid(), "img_out"), kWidth, kHeight, 3, 16, kStride,
                           hostRows.data()) &&
                ImportHostImageBlock(imported, CameraRGBProfile, in, GetStandardProfile(0)) &&
                result.New(kWidth, kHeight, 3, 2) && values.New(kWidth, kHeight, 3, 2);
        if (!ready)
            return;
        for (int y = 0; y < kHeight; ++y) {
            const auto* s = reinterpret_cast<const std::uint16_t*>(imported.GetPixelPtr(0, y));
            auto* d = reinterpret_cast<std::uint16_t*>(result.GetPixelPtr(0, y));
            for (int i = 0; i < kWidth * 3; ++i)
                d[i] = static_cast<std::uint16_t>(s[i] ^ 0x40);
        }
    }

    bool Ours()
    {
        return ImportHostImageBlock(imported, CameraRGBProfile, in, GetStandardProfile(0)) &&
               values.ConvertColors(result, 0, 0, Transforms::Get(CameraRGBProfile, GetStandardProfile(0), nullptr),
                                    nullptr) &&
               out.WriteResult(imported, result, values);
    }

    void LittleCms(cmsHTRANSFORM there, cmsHTRANSFORM backAgain, int threads)
    {
        auto band = [&](int first, int last, auto transform, const void* from, int fromStride, CImageDataInfo& to) {
            cmsDoTransformLineStride(transform, static_cast<const std::uint8_t*>(from) + std::size_t(first) * fromStride,
                                     to.GetData() + std::size_t(first) * to.stride, kWidth, last - first, fromStride,
                                     to.stride, 0, 0);
        };
        auto run = [&](auto&& work) {
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t)
                pool.emplace_back(work, kHeight * t / threads, kHeight * (t + 1) / threads);
            for (auto& thread : pool)
                thread.join();
        };
        run([&](int first, int last) { band(first, last, there, hostRows.data(), kStride, working); });
        run([&](int first, int last) { band(first, last, backAgain, working.GetData(), working.stride, back); });
    }
};

void BM_ImportAndWriteBackAgainstLittleCms(benchmark::State& state)
{
    static Exchange exchange;
    if (!exchange.ready) {
        state.SkipWithError("the exchange blocks could not be made");
        return;
    }
    const cmsUInt32Number flags = TransformSlotFlags(SLOT_BGR_16, kTransformFlags);
    cmsHTRANSFORM there = cmsCreateTransform(GetStandardProfile(0).GetHandle(), TYPE_BGR_16,
                                             CameraRGBProfile.GetHandle(), TYPE_BGR_16, INTENT_RELATIVE_COLORIMETRIC,
                                             flags);
    cmsHTRANSFORM backAgain = cmsCreateTransform(CameraRGBProfile.GetHandle(), TYPE_BGR_16,
                                                 GetStandardProfile(0).GetHandle(), TYPE_BGR_16,
                                                 INTENT_RELATIVE_COLORIMETRIC, flags);
    const int threads = GetProcessorCount();
    std::vector<double> ratios, work;
    double oursTotal = 0.0, theirsTotal = 0.0;
    for (auto _ : state) {
        const double start = Seconds(), startCpu = ProcessorSeconds();
        if (!exchange.Ours()) {
            state.SkipWithError("import or write-back failed");
            break;
        }
        const double middle = Seconds(), middleCpu = ProcessorSeconds();
        exchange.LittleCms(there, backAgain, threads);
        const double end = Seconds(), endCpu = ProcessorSeconds();
        benchmark::ClobberMemory();
        ratios.push_back((middle - start) / (end - middle));
        work.push_back((middleCpu - startCpu) / (endCpu - middleCpu));
        oursTotal += middle - start;
        theirsTotal += end - middle;
    }
    cmsDeleteTransform(there);
    cmsDeleteTransform(backAgain);
    state.counters["ratio"] = Median(ratios);
    state.counters["work"] = Median(work);
    state.counters["target"] = 1.3;
    state.counters["threads"] = threads;
    std::printf("rounds %zu: ours %.1f ms, Little CMS %.1f ms per round (means); median ratio %.3f, "
                "processor-time ratio %.3f, %d threads each\n",
                ratios.size(), 1e3 * oursTotal / double(ratios.size()), 1e3 * theirsTotal / double(ratios.size()),
                Median(ratios), Median(work), threads);
}

} // namespace

BENCHMARK(BM_ImportAndWriteBackAgainstLittleCms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    // As from the window thread, which gets every processor.
    SetMainThreadId(platform::CurrentThreadId());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
