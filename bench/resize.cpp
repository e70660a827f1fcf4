// Our resize to a quarter of 6000 × 4000 (16-bit colour) against OpenCV's: area averaging
// (our box method) and our Lanczos method, which shrinks by four with boxes as well. Besides,
// the skin averages' enlargement alone: a reduced 1460 × 1410 median (one channel) and two
// blurs (three channels) made 4142 × 4000 again row by row through one row cursor each, on the
// calling thread, as one strip of the detail masks makes them; the whole 16-bit Lanczos
// enlargement of the blur through the tile runner; and the reduction they start from.
#include "foundation/tile_runner.h"
#include "imageprocess/resize.h"
#include "yardstick.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

void Resize(benchmark::State& state, int method)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    // Destinations live across repetitions: a fresh one would time the system's page clearing.
    static CImageDataInfo small;
    for (auto _ : state)
        if (!ImageProcess::ResizeImage(picture, small, yardstick::kWidth / 4, yardstick::kHeight / 4,
                                       method, nullptr))
            state.SkipWithError("resize failed");
}
void QuarterAreaOurs(benchmark::State& state) { Resize(state, ImageProcess::RESAMPLE_BOX); }
void QuarterLanczosOurs(benchmark::State& state) { Resize(state, ImageProcess::RESAMPLE_AUTO_LANCZOS); }
BENCHMARK(QuarterAreaOurs)->Apply(yardstick::Configure);

constexpr int kReducedWidth = 1460, kReducedHeight = 1410, kEnlargedWidth = 4142, kEnlargedHeight = 4000;

// A reduced image cut from the corner of the test picture: its first `channels` channels.
CImageDataInfo Reduced(int channels, int shift)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    CImageDataInfo image(kReducedWidth, kReducedHeight, channels, 2);
    for (int y = 0; y < kReducedHeight; ++y) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(picture.GetData() +
                                                                static_cast<std::ptrdiff_t>(y + shift) * picture.stride);
        auto* out = reinterpret_cast<std::uint16_t*>(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride);
        for (int x = 0; x < kReducedWidth; ++x)
            for (int c = 0; c < channels; ++c)
                out[x * channels + c] = in[(x + shift) * 3 + c];
    }
    return image;
}

void SkinEnlargeRowsOurs(benchmark::State& state)
{
    static const CImageDataInfo median = Reduced(1, 0), coarse = Reduced(3, 7), fine = Reduced(3, 13);
    static CImageDataInfo bigMedian(kEnlargedWidth, kEnlargedHeight, 1, 2), bigCoarse(kEnlargedWidth, kEnlargedHeight, 3, 2),
        bigFine(kEnlargedWidth, kEnlargedHeight, 3, 2);
    ImageProcess::ResampleRowPlan medianPlan, coarsePlan, finePlan;
    if (!medianPlan.Prepare(median, kEnlargedWidth, kEnlargedHeight, ImageProcess::RESAMPLE_AUTO_LANCZOS) ||
        !coarsePlan.PrepareLike(coarse, medianPlan) || !finePlan.PrepareLike(fine, medianPlan))
        return state.SkipWithError("no plan");
    for (auto _ : state) {
        ImageProcess::ResampleRowCursor m(medianPlan), c(coarsePlan), f(finePlan);
        for (int y = 0; y < kEnlargedHeight; ++y) {
            m.Row(y, 0, kEnlargedWidth, bigMedian.GetPixelPtr(0, y));
            f.Row(y, 0, kEnlargedWidth, bigFine.GetPixelPtr(0, y));
            c.Row(y, 0, kEnlargedWidth, bigCoarse.GetPixelPtr(0, y));
        }
    }
}
BENCHMARK(SkinEnlargeRowsOurs)->Apply(yardstick::Configure);

void EnlargeLanczosOurs(benchmark::State& state)
{
    static const CImageDataInfo blur = Reduced(3, 5);
    static CImageDataInfo big;
    for (auto _ : state)
        if (!ImageProcess::ResizeImage(blur, big, kEnlargedWidth, kEnlargedHeight, ImageProcess::RESAMPLE_AUTO_LANCZOS,
                                       nullptr))
            state.SkipWithError("resize failed");
}
BENCHMARK(EnlargeLanczosOurs)->Apply(yardstick::Configure);

// The skin averages' reduction: a 4142 × 4000 part of the picture, read in place, to 1460 × 1410
// (boxes of two and three samples both ways).
void SkinReducePartOurs(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    static CImageDataInfo small(kReducedWidth, kReducedHeight, 3, 2);
    for (auto _ : state)
        if (!ImageProcess::ResampleBuffer16(kEnlargedWidth, kEnlargedHeight, 3, picture.stride, picture.GetPixelPtr(900, 0),
                                            kReducedWidth, kReducedHeight, small.GetData(),
                                            static_cast<std::size_t>(small.stride) * kReducedHeight,
                                            ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
            state.SkipWithError("resize failed");
}
BENCHMARK(SkinReducePartOurs)->Apply(yardstick::Configure);

#ifdef MORVANE_HAVE_OPENCV
void ResizeOpenCV(benchmark::State& state, int interpolation)
{
    const cv::Mat& picture = yardstick::OpenCvPicture();
    static cv::Mat small;
    for (auto _ : state)
        cv::resize(picture, small, cv::Size(yardstick::kWidth / 4, yardstick::kHeight / 4), 0, 0,
                   interpolation);
}
void QuarterAreaOpenCV(benchmark::State& state) { ResizeOpenCV(state, cv::INTER_AREA); }
void QuarterLanczosOpenCV(benchmark::State& state) { ResizeOpenCV(state, cv::INTER_LANCZOS4); }
BENCHMARK(QuarterAreaOpenCV)->Apply(yardstick::Configure);
#endif
BENCHMARK(QuarterLanczosOurs)->Apply(yardstick::Configure);
#ifdef MORVANE_HAVE_OPENCV
BENCHMARK(QuarterLanczosOpenCV)->Apply(yardstick::Configure);
#endif

} // namespace

int main(int argc, char** argv)
{
    // Resizes run as from the window thread, which gets every processor (as OpenCV takes them).
    SetMainThreadId(platform::CurrentThreadId());
    return yardstick::Main(argc, argv);
}
