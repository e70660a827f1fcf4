// Our recursive Gaussian against OpenCV's separable one on a 6000 × 4000 16-bit colour
// picture, both on every core. Ours costs the same at any sigma; a kernel does not.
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
    CImageDataInfo blurred(picture.width, picture.height, 3, 2);
    for (auto _ : state)
        if (!ImageProcess::FastGaussianBlurImage(picture, blurred, 0, 0, 4.0 * sigma, nullptr)) // sigma = radius / 4
            state.SkipWithError("blur failed");
}

#ifdef MORVANE_HAVE_OPENCV
void GaussianBlurOpenCV(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    const cv::Mat& picture = yardstick::OpenCvPicture();
    cv::Mat blurred;
    for (auto _ : state)
        cv::GaussianBlur(picture, blurred, cv::Size(0, 0), sigma);
}
#endif

// Each sigma's pair runs back to back, so that both meet the same load.
const int registered = [] {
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
    return 0;
}();

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv); }
