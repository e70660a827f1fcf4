// The masked median on the face build's reduced luma: 1460 × 1410, one channel, under an
// elliptic face mask, at the radius the build uses (4) and a few others, 16- and 8-bit.
// Run it pinned to one processor (taskset) for single-threaded figures.
#include <cstdint>
#include <random>

#include "bench/yardstick.h"
#include "face/face_statistics.h"

namespace {

constexpr int kWidth = 1460;
constexpr int kHeight = 1410;

const CImageDataInfo& Luma(std::int32_t bytes)
{
    static const auto make = [](std::int32_t b) {
        CImageDataInfo image(kWidth, kHeight, 1, b);
        std::mt19937 random(3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t v = yardstick::Sample(x, y, 0, random);
                if (b == 2)
                    reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y))[0] = static_cast<std::uint16_t>(v);
                else
                    image.GetPixelPtr(x, y)[0] = static_cast<unsigned char>(v >> 8);
            }
        return image;
    };
    static const CImageDataInfo luma16 = make(2), luma8 = make(1);
    return bytes == 2 ? luma16 : luma8;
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
    CImageDataInfo out;
    for (auto _ : state)
        if (!ImageProcess::MVMorvane::CalcImageMidValue(out, Luma(bytes), 0, radius, &Face(), 0, 0))
            state.SkipWithError("median failed");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("MidValue", MidValue)
        ->ArgNames({"bytes", "radius"})
        ->ArgsProduct({{2}, {1, 2, 4, 6, 7, 8}})
        ->Args({1, 4})
        ->Apply(yardstick::Configure);
    benchmark::Initialize(&argc, argv);
    (void)Luma(2);
    (void)Luma(1);
    (void)Face();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
