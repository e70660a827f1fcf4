// Our recursive Gaussian against OpenCV's separable one on a 6000 × 4000 16-bit colour
// picture, both on every core. Ours costs the same at any sigma; a kernel does not. Beside
// them runs the memory floor: a plain copy of the same picture on every core. The blur reads
// and writes the picture twice, so about twice the copy's time is as fast as it can get.
// The transposing copy moves the picture as the blur's two passes do (each writes its lines
// across the rows of its destination) without their arithmetic: what that layout costs alone.
// One-channel blurs of the same size (a mask, one plane of the picture) move a third of the
// colour blur's samples and should cost about a third of its time.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "yardstick.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

void GaussianBlurOurs(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    const CImageDataInfo& picture = yardstick::OurPicture();
    // Destinations live across repetitions: a fresh one would time the system's page clearing.
    static CImageDataInfo blurred(picture.width, picture.height, 3, 2);
    for (auto _ : state)
        if (!ImageProcess::FastGaussianBlurImage(picture, blurred, 0, 0, 4.0 * sigma, nullptr)) // sigma = radius / 4
            state.SkipWithError("blur failed");
}

// The picture's first channel as a one-channel image of `bytes` bytes per sample.
const CImageDataInfo& OnePlane(int bytes)
{
    static const auto make = [](int b) {
        const CImageDataInfo& picture = yardstick::OurPicture();
        CImageDataInfo plane(picture.width, picture.height, 1, b);
        for (std::int32_t y = 0; y < picture.height; ++y) {
            const auto* in = reinterpret_cast<const std::uint16_t*>(picture.GetData() + static_cast<std::ptrdiff_t>(y) * picture.stride);
            unsigned char* out = plane.GetData() + static_cast<std::ptrdiff_t>(y) * plane.stride;
            for (std::int32_t x = 0; x < picture.width; ++x) {
                if (b == 1)
                    out[x] = static_cast<unsigned char>(in[3 * x] >> 8);
                else
                    reinterpret_cast<std::uint16_t*>(out)[x] = in[3 * x];
            }
        }
        return plane;
    };
    static const CImageDataInfo planes[2] = {make(1), make(2)};
    return planes[bytes - 1];
}

void GaussianBlurOneChannel(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    const int bytes = static_cast<int>(state.range(1));
    const CImageDataInfo& plane = OnePlane(bytes);
    static CImageDataInfo blurred[2] = {CImageDataInfo(plane.width, plane.height, 1, 1),
                                        CImageDataInfo(plane.width, plane.height, 1, 2)};
    for (auto _ : state)
        if (!ImageProcess::FastGaussianBlurImage(plane, blurred[bytes - 1], 0, 0, 4.0 * sigma, nullptr))
            state.SkipWithError("blur failed");
}

// Copies the strip's rows of the picture (the user data) into the same rows of the copy.
bool CopyStrip(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
               std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    const auto& picture = *static_cast<const CImageDataInfo*>(userData);
    const auto rowBytes = static_cast<size_t>(job->strip.Width()) * static_cast<size_t>(bytesPerPixel);
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y)
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + job->strip.left * bytesPerPixel,
                    picture.GetData() + static_cast<std::ptrdiff_t>(y) * picture.stride + job->strip.left * bytesPerPixel,
                    rowBytes);
    return true;
}

void MemoryFloorCopy(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    static CImageDataInfo copy(picture.width, picture.height, 3, 2);
    for (auto _ : state)
        if (!RunTiled(CopyStrip, true, copy, const_cast<CImageDataInfo*>(&picture), nullptr, nullptr))
            state.SkipWithError("copy failed");
}

// Writes the picture (the user data) transposed, the way each pass of the blur writes its
// result: eight lines at a time, their pixels at one position side by side in one row of the
// destination. No arithmetic, so two of these show what the passes' layout costs by itself.
bool TransposeStrip(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t height, std::int32_t, std::int32_t bytesPerPixel,
                    std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
                    std::int32_t, TileProgressCallback)
{
    constexpr int kLines = 8;
    constexpr int kAhead = 16;
    constexpr size_t kPixel = 6; // three 16-bit samples
    const auto& source = *static_cast<const CImageDataInfo*>(userData);
    if (bytesPerPixel != static_cast<std::int32_t>(kPixel))
        return false;
    for (std::int32_t k = job->strip.left; k < job->strip.right; k += kLines) {
        const std::int32_t n = std::min(kLines, job->strip.right - k);
        const unsigned char* lines[kLines];
        for (std::int32_t i = 0; i < kLines; ++i) // missing lines repeat the last one
            lines[i] = source.GetData() + static_cast<std::ptrdiff_t>(k + std::min(i, n - 1)) * source.stride;
        for (std::int32_t p = 0; p < height; ++p) {
            unsigned char* out = pixels + static_cast<std::ptrdiff_t>(p) * stride + static_cast<std::ptrdiff_t>(k) * kPixel;
            // As the blur does: the row some steps ahead is fetched before it is written.
            if (p + kAhead < height) {
                __builtin_prefetch(out + kAhead * static_cast<std::ptrdiff_t>(stride), 1);
                __builtin_prefetch(out + kAhead * static_cast<std::ptrdiff_t>(stride) + kLines * kPixel - 1, 1);
            }
            unsigned char group[kLines * kPixel];
            for (int i = 0; i < kLines; ++i)
                std::memcpy(group + i * kPixel, lines[i] + static_cast<size_t>(p) * kPixel, kPixel);
            std::memcpy(out, group, static_cast<size_t>(n) * kPixel);
        }
    }
    return true;
}

// The picture turned and turned back, split into strips as the blur's passes are.
void TransposingCopyTwice(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    static CImageDataInfo turned(picture.height, picture.width, 3, 2);
    static CImageDataInfo back(picture.width, picture.height, 3, 2);
    for (auto _ : state)
        if (!RunTiled(TransposeStrip, false, turned, const_cast<CImageDataInfo*>(&picture), nullptr, nullptr) ||
            !RunTiled(TransposeStrip, false, back, &turned, nullptr, nullptr))
            state.SkipWithError("transposing copy failed");
}

#ifdef MORVANE_HAVE_OPENCV
void GaussianBlurOpenCV(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    const cv::Mat& picture = yardstick::OpenCvPicture();
    static cv::Mat blurred;
    for (auto _ : state)
        cv::GaussianBlur(picture, blurred, cv::Size(0, 0), sigma);
}
#endif

// Each sigma's pair runs back to back, so that both meet the same load.
const int registered = [] {
    benchmark::RegisterBenchmark("MemoryFloorCopy", MemoryFloorCopy)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("TransposingCopyTwice", TransposingCopyTwice)->Apply(yardstick::Configure);
    for (int sigma : {2, 10, 40}) {
        benchmark::RegisterBenchmark("GaussianBlurOurs", GaussianBlurOurs)
            ->Apply(yardstick::Configure)
            ->ArgName("sigma")
            ->Arg(sigma);
#ifdef MORVANE_HAVE_OPENCV
        benchmark::RegisterBenchmark("GaussianBlurOpenCV", GaussianBlurOpenCV)
            ->Apply(yardstick::Configure)
            ->ArgName("sigma")
            ->Arg(sigma);
#endif
    }
    for (int sigma : {2, 10})
        for (int bytes : {2, 1})
            benchmark::RegisterBenchmark("GaussianBlurOneChannel", GaussianBlurOneChannel)
                ->Apply(yardstick::Configure)
                ->ArgNames({"sigma", "bytes"})
                ->Args({sigma, bytes});
    return 0;
}();

// The usual ratios, then each blur's time over the copy's.
class FloorReporter : public yardstick::RatioReporter {
public:
    void PrintFloorRatios() const
    {
        const auto floor = times.find("MemoryFloorCopy/repeats:5/real_time");
        if (floor == times.end())
            return;
        std::printf("\nratio ours / memory-floor copy (%.2f ms)\n", floor->second);
        for (const auto& [name, time] : times)
            if (name.find("Ours") != std::string::npos || name.rfind("TransposingCopy", 0) == 0)
                std::printf("  %-40s %6.2f\n", name.c_str(), time / floor->second);
        std::printf("\nratio one channel / colour (three 16-bit channels), same size and sigma\n");
        for (const auto& [name, time] : times) {
            const auto sigma = name.find("sigma:");
            if (name.rfind("GaussianBlurOneChannel", 0) != 0 || sigma == std::string::npos)
                continue;
            const std::string value = name.substr(sigma + 6, name.find('/', sigma) - sigma - 6);
            const auto colour = times.find("GaussianBlurOurs/sigma:" + value + "/repeats:5/real_time");
            if (colour != times.end())
                std::printf("  %-40s %6.2f\n", name.c_str(), time / colour->second);
        }
        // A figure counts only from a quiet machine: say how busy this one was.
        double load[3];
        if (getloadavg(load, 3) == 3)
            std::printf("load average at the end: %.2f %.2f %.2f on %d processors\n", load[0], load[1], load[2],
                        GetProcessorCount());
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Blurs and the copy run as from the window thread, which gets every processor (as OpenCV
    // takes them).
    SetMainThreadId(platform::CurrentThreadId());
    benchmark::Initialize(&argc, argv);
    FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    reporter.PrintFloorRatios();
    benchmark::Shutdown();
    return 0;
}
