// Our quarter turn of a 6000 × 4000 16-bit colour picture against OpenCV's.
#include "yardstick.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

void QuarterTurnOurs(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    CImageDataInfo turned;
    for (auto _ : state)
        if (!picture.Rotate90(turned, true, nullptr))
            state.SkipWithError("turn failed");
}
BENCHMARK(QuarterTurnOurs)->Apply(yardstick::Configure);

#ifdef MORVANE_HAVE_OPENCV
void QuarterTurnOpenCV(benchmark::State& state)
{
    const cv::Mat& picture = yardstick::OpenCvPicture();
    cv::Mat turned;
    for (auto _ : state)
        cv::rotate(picture, turned, cv::ROTATE_90_CLOCKWISE);
}
BENCHMARK(QuarterTurnOpenCV)->Apply(yardstick::Configure);
#endif

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv); }
