// Our resize to a quarter of 6000 × 4000 (16-bit colour) against OpenCV's: area averaging
// (our box method) and our Lanczos method, which shrinks by four with boxes as well.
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
