// The masked median on the face build's reduced luma: 1460 × 1410, one channel, under an
// elliptic face mask, at the radius the build uses (4) and a few others, 16- and 8-bit. The
// luma is smooth shading with fine noise, as skin is; "noisy" adds the yardstick's coarse noise.
// Run it pinned to one processor (taskset) for single-threaded figures.
#include <cmath>
#include <cstdint>
#include <random>

#include "bench/yardstick.h"
#include "face/face_statistics.h"

namespace {

constexpr int kWidth = 1460;
constexpr int kHeight = 1410;

const CImageDataInfo& Luma(std::int32_t bytes, bool noisy)
{
    static const auto make = [](std::int32_t b, bool coarse) {
        CImageDataInfo image(kWidth, kHeight, 1, b);
        std::mt19937 random(3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double shade = 30000.0 + 8000.0 * std::sin(x / 97.0) * std::cos(y / 131.0);
                const std::uint32_t v = coarse ? yardstick::Sample(x, y, 0, random)
                                               : static_cast<std::uint32_t>(shade) + random() % 600;
                if (b == 2)
                    reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y))[0] = static_cast<std::uint16_t>(v);
                else
                    image.GetPixelPtr(x, y)[0] = static_cast<unsigned char>(v >> 8);
            }
        return image;
    };
    static const CImageDataInfo luma16 = make(2, false), luma8 = make(1, false), noisy16 = make(2, true);
    return noisy ? noisy16 : bytes == 2 ? luma16 : luma8;
}

// The face: an ellipse filling most of the box, zero in its corners.
const CSelectedRegion& Face()
{
    static const CSelectedRegion face = [] {
        CSelectedRegion region;
        region.Create(0, 0, kWidth, kHeight, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double u = (x - kWidth / 2.0) / (kWidth / 2.0), v = (y - kHeight / 2.0) / (kHeight / 2.0);
                if (u * u + v * v < 1.0)
                    reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(x, y))[0] = 65535;
            }
        return region;
    }();
    return face;
}

void MidValue(benchmark::State& state)
{
    const auto bytes = static_cast<std::int32_t>(state.range(0));
    const auto radius = static_cast<std::int32_t>(state.range(1));
    const bool noisy = state.range(2) != 0;
    CImageDataInfo out;
    for (auto _ : state)
        if (!ImageProcess::MVMorvane::CalcImageMidValue(out, Luma(bytes, noisy), 0, radius, &Face(), 0, 0))
            state.SkipWithError("median failed");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("MidValue", MidValue)
        ->ArgNames({"bytes", "radius", "noisy"})
        ->ArgsProduct({{2}, {1, 2, 4, 6, 7, 8}, {0}})
        ->Args({1, 4, 0})
        ->Args({2, 4, 1})
        ->Apply(yardstick::Configure);
    benchmark::Initialize(&argc, argv);
    (void)Luma(2, false);
    (void)Luma(1, false);
    (void)Luma(2, true);
    (void)Face();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
