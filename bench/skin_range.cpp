// The skin-range test over a 6000 × 4000 16-bit colour picture (the whole picture rated against
// a skin-colour range, on every core) against OpenCV converting the same pixels, as 32-bit
// floats, to Lab. The ratio should stay at or below 1.5.
#include <cmath>

#include "face/skin_color_stats.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/lab_conversion.h"
#include "imageprocess/library_startup.h"
#include "yardstick.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// L* 30..80, u -5..15, v 5..40 with the usual ramps, on the scaled axes.
SKIN_COLOR_RANGE SkinRange()
{
    SKIN_COLOR_RANGE r;
    const auto scaled = [](double value, double scale) { return static_cast<std::int32_t>(std::nearbyint(value * scale)); };
    r.lLow = scaled(30, 655.35), r.lHigh = scaled(80, 655.35);
    r.uLow = scaled(-5, 163.835), r.uHigh = scaled(15, 163.835);
    r.vLow = scaled(5, 163.835), r.vHigh = scaled(40, 163.835);
    r.lRise = r.lFall = 5898;
    r.uRise = r.uFall = 492;
    r.vRise = r.vFall = 983;
    r.lOuterLow = r.lLow - r.lRise, r.lOuterHigh = r.lHigh + r.lFall;
    r.uOuterLow = r.uLow - r.uRise, r.uOuterHigh = r.uHigh + r.uFall;
    r.vOuterLow = r.vLow - r.vRise, r.vOuterHigh = r.vHigh + r.vFall;
    r.maskValue = 65535;
    return r;
}

void SkinRangeTestOurs(benchmark::State& state)
{
    static ImageProcess::IPConfigs configs;
    if (ImageProcess::Initialize(&configs) != S_OK && !GetLabConversion().fTable) {
        state.SkipWithError("no ip.dat beside the program");
        return;
    }
    const CImageDataInfo& picture = yardstick::OurPicture();
    const SKIN_COLOR_RANGE range = SkinRange();
    SKIN_COLOR_RANGE_PARAMS params{&range, GetLabConversion()};
    CSelectedRegion mask;
    mask.Create(0, 0, picture.width, picture.height, 0);
    for (auto _ : state)
        if (!RunTiledInRegion(SkinColorRangeTest, mask, picture, &params, nullptr))
            state.SkipWithError("skin-range test failed");
}

#ifdef MORVANE_HAVE_OPENCV
void SkinRangeTestOpenCV(benchmark::State& state)
{
    cv::Mat floats, lab;
    yardstick::OpenCvPicture().convertTo(floats, CV_32FC3, 1.0 / 65535.0);
    for (auto _ : state)
        cv::cvtColor(floats, lab, cv::COLOR_BGR2Lab);
}
#endif

const int registered = [] {
    benchmark::RegisterBenchmark("SkinRangeTestOurs", SkinRangeTestOurs)->Apply(yardstick::Configure);
#ifdef MORVANE_HAVE_OPENCV
    benchmark::RegisterBenchmark("SkinRangeTestOpenCV", SkinRangeTestOpenCV)->Apply(yardstick::Configure);
#endif
    return 0;
}();

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv); }
