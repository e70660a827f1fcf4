// The make-over and the reshape of the astronaut's face on the photo scaled to 3072 × 3072 at
// 16 bits, each against our own Gaussian blur of its work area at radius S (the face size) in
// the same run. Targets: the make-over (a typical record) at most 25 blurs, the reshape
// (slim_jaw, enlarge_l and enlarge_r at 50) at most 4. The face is fitted and given its regions
// (tests/face/face_build_order.h) on the photo at its own size and then scaled, as the program
// scales faces. Stage shares: the make-over's from the time between its step reports, the
// reshape's from its stages run alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/face_reshape_items.h"
#include "app/makeover.h"
#include "app/makeover_pixel_ops.h"
#include "bench/yardstick.h"
#include "face/face_detection.h"
#include "foundation/selected_region.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/resize.h"
#include "imageprocess/unsharp_mask.h"
#include "tests/face/face_build_order.h"
#include "tests/face/test_photos.h"

namespace {

constexpr int kSide = 3072;

struct Setup {
    ImageProcess::IPConfigs configs;
    CImageDataInfo photo; // 16-bit, kSide × kSide
    CFace face;           // fitted and given its regions, at this size
    FACE_RESHAPE_ITEMS items;
    ADJUST_PARAM_MAKEOVER makeover;
    IntRect makeoverArea; // what the make-over works on
    bool reshapeReady = false;
    bool makeoverReady = false;

    Setup()
    {
        ImageProcess::Initialize(&configs);
        ImageProcess::ColorProfile::Initialize();
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const std::filesystem::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        CImageDataInfo small;
        if (!facetest::LoadPhoto(root / ".." / "shared" / "fixtures" / "photos" / "astronaut.png", small))
            return;
        FACE_DETECT_SCALE scale;
        LoadNivraLibrary(scale);
        std::vector<FACE_DETECT_RESULT> faces;
        CImageDataInfo wide(small.width, small.height, 3, 2);
        CFace fitted;
        if (DetectFaces(scale, small, ImageProcess::ColorProfile::GetStandardProfile(0), faces) != 1 ||
            !wide.ConvertColors(small, 0, 0, nullptr, nullptr) || fitted.InitFromLandmarks(faces[0].points, wide) != 1 ||
            !ImageProcess::ResizeImage(wide, photo, kSide, kSide, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
            return;
        facetest::BuildFaceRegions(fitted, wide);
        CFace::Scale(fitted, face, static_cast<double>(kSide) / small.width);

        ADJUST_PARAM_RESHAPE reshape;
        reshape.values.slim_jaw = 50;
        reshape.values.enlarge_l = 50;
        reshape.values.enlarge_r = 50;
        MVQCalcFaceReshape(items, face, reshape);
        reshapeReady = items.circleSizeCount == 2 && items.circleMoveCount == 2;

        MAKEOVER_VALUES& v = makeover.values;
        v.smoothing = 50;
        v.pores = 30;
        v.wrinkles = 30;
        v.shine = 20;
        v.redness = 20;
        v.eye_bag = 40;
        v.dark_circles = 30;
        v.texture_amount = 30;
        v.eye_sharpen_l = v.eye_sharpen_r = 30;
        v.iris_l = v.iris_r = 20;
        v.whites_l = v.whites_r = 20;
        v.eyebrow_sharpen_l = v.eyebrow_sharpen_r = 20;
        v.lip_saturation = 20;
        v.teeth_whiten = 30;
        IntRect write;
        MakeoverAreas({0, 0, kSide, kSide}, {0, 0, kSide, kSide}, {&face}, {&makeover}, makeoverArea, write);
        makeoverReady = !write.IsEmpty();
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void MakeoverOurs(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.makeoverReady)
        return state.SkipWithError("no face region");
    CImageDataInfo target(kSide, kSide, s.photo);
    for (auto _ : state)
        MVQProcessMakeover(target, s.photo, 0, 0, {&s.face}, {&s.makeover}, nullptr, nullptr);
}

// The yardstick: the photo's part `area` blurred at radius S.
void BlurArea(benchmark::State& state, const IntRect& area)
{
    Setup& s = Shared();
    CImageDataInfo target(area.Width(), area.Height(), s.photo);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageProcess::FastGaussianBlurImage(s.photo, target, area.left, area.top,
                                                                     s.face.measures.faceSize, nullptr));
}

void MakeoverBlur(benchmark::State& state)
{
    if (!Shared().makeoverReady)
        return state.SkipWithError("no face region");
    BlurArea(state, Shared().makeoverArea);
    state.counters["area_w"] = Shared().makeoverArea.Width();
    state.counters["area_h"] = Shared().makeoverArea.Height();
    state.counters["S"] = Shared().face.measures.faceSize;
}

// The make-over's stages, timed between its step reports: the copy into the work area, eye
// crops with eyebrow sharpening, the pixel chain, eye bags, red and yellow, smoothing, and
// texture with the copy back. Each share is in percent of the whole.
using Clock = std::chrono::steady_clock;
std::vector<Clock::time_point> stepTimes;
void RecordStep()
{
    stepTimes.push_back(Clock::now());
}

void MakeoverStages(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.makeoverReady)
        return state.SkipWithError("no face region");
    static const char* const names[] = {"copy%", "crops+brows%", "pixelops%", "eyebags%", "redyellow%",
                                        "smoothing%", "texture+back%"};
    double totals[7] = {};
    CImageDataInfo target(kSide, kSide, s.photo);
    for (auto _ : state) {
        stepTimes.clear();
        stepTimes.push_back(Clock::now());
        MVQProcessMakeover(target, s.photo, 0, 0, {&s.face}, {&s.makeover}, RecordStep, nullptr);
        for (std::size_t k = 1; k < stepTimes.size() && k <= 7; ++k)
            totals[k - 1] += std::chrono::duration<double>(stepTimes[k] - stepTimes[k - 1]).count();
    }
    double all = 0;
    for (double t : totals)
        all += t;
    for (int k = 0; k < 7 && all > 0; ++k)
        state.counters[names[k]] = 100.0 * totals[k] / all;
}

// The make-over's pixel chain alone, on a fresh copy of the photo each time (the copy is not
// timed).
void StagePixelOps(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.makeoverReady)
        return state.SkipWithError("no face region");
    MAKEOVER_EYE_CROP crops[2];
    MakeMakeoverEyeCrops(crops, s.photo, s.face, s.makeover.values);
    CImageDataInfo image(kSide, kSide, s.photo);
    for (auto _ : state) {
        state.PauseTiming();
        image = s.photo;
        state.ResumeTiming();
        MAKEOVER_PIXEL_OPS ops;
        FillMakeoverPixelOps(ops, s.face, s.makeover.values, crops);
        image.ApplyPixelOps(ops.list, kMakeoverPixelOpCount, nullptr);
    }
}

void ReshapeOurs(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.reshapeReady)
        return state.SkipWithError("no fitted face");
    CImageDataInfo target(kSide, kSide, s.photo);
    for (auto _ : state)
        benchmark::DoNotOptimize(MVQProcessReshape(target, s.photo, 0, 0, {s.items}, nullptr, nullptr));
}

// The reshape's work area is the whole photo.
void ReshapeBlur(benchmark::State& state)
{
    if (!Shared().reshapeReady)
        return state.SkipWithError("no fitted face");
    BlurArea(state, {0, 0, kSide, kSide});
}

// The reshape's stages on a copy of the photo (the copy is part of each figure).
template <typename Warp>
void WarpStage(benchmark::State& state, Warp warp)
{
    Setup& s = Shared();
    if (!s.reshapeReady)
        return state.SkipWithError("no fitted face");
    CImageDataInfo image(kSide, kSide, s.photo);
    CSelectedRegion changed;
    for (auto _ : state) {
        image = s.photo;
        warp(image, s.items, changed);
    }
}

void StageCircleSize(benchmark::State& state)
{
    WarpStage(state, [](CImageDataInfo& image, const FACE_RESHAPE_ITEMS& items, CSelectedRegion& changed) {
        ImageProcess::CircleSize16(image.width, image.height, image.channels, image.stride, image.GetData(),
                                   items.circleSize, items.circleSizeCount, &changed);
    });
}

void StageCircleMove(benchmark::State& state)
{
    WarpStage(state, [](CImageDataInfo& image, const FACE_RESHAPE_ITEMS& items, CSelectedRegion& changed) {
        ImageProcess::CircleMove16(image.width, image.height, image.channels, image.stride, image.GetData(),
                                   items.circleMove, items.circleMoveCount, &changed);
    });
}

void StageSharpen(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.reshapeReady)
        return state.SkipWithError("no fitted face");
    CImageDataInfo image(kSide, kSide, s.photo);
    CSelectedRegion changed;
    image = s.photo;
    ImageProcess::CircleMove16(image.width, image.height, image.channels, image.stride, image.GetData(),
                               s.items.circleMove, s.items.circleMoveCount, &changed);
    for (auto _ : state) {
        image = s.photo;
        ImageProcess::USMSharpen(image, image, 100, 2.0, 0, &changed, nullptr);
    }
}

void StageCopy(benchmark::State& state)
{
    Setup& s = Shared();
    CImageDataInfo image(kSide, kSide, s.photo);
    for (auto _ : state)
        image = s.photo;
}

} // namespace

BENCHMARK(MakeoverOurs)->Apply(yardstick::Configure);
BENCHMARK(MakeoverBlur)->Apply(yardstick::Configure);
BENCHMARK(MakeoverStages)->Apply(yardstick::Configure);
BENCHMARK(StagePixelOps)->Apply(yardstick::Configure);
BENCHMARK(ReshapeOurs)->Apply(yardstick::Configure);
BENCHMARK(ReshapeBlur)->Apply(yardstick::Configure);
BENCHMARK(StageCircleSize)->Apply(yardstick::Configure);
BENCHMARK(StageCircleMove)->Apply(yardstick::Configure);
BENCHMARK(StageSharpen)->Apply(yardstick::Configure);
BENCHMARK(StageCopy)->Apply(yardstick::Configure);

int main(int argc, char** argv)
{
    return yardstick::Main(argc, argv, "Blur");
}
