// The reshape of the astronaut's face (slim_jaw, enlarge_l and enlarge_r at 50) on the photo
// scaled to 3072 × 3072 at 16 bits, against our own Gaussian blur of the same work area (the
// whole photo) at radius S, in the same run; the target is at most 4 blurs. The stages (circle
// sizes, circle moves, the sharpening of the moved area) are timed alone for their shares.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/face_reshape_items.h"
#include "bench/yardstick.h"
#include "face/face_detection.h"
#include "foundation/selected_region.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/resize.h"
#include "imageprocess/unsharp_mask.h"
#include "tests/face/test_photos.h"

namespace {

constexpr int kSide = 3072;

struct Setup {
    ImageProcess::IPConfigs configs;
    CImageDataInfo photo; // 16-bit, kSide × kSide
    CFace face;           // fitted on the photo at this size
    FACE_RESHAPE_ITEMS items;
    bool ready = false;

    Setup()
    {
        ImageProcess::Initialize(&configs);
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const std::filesystem::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        CImageDataInfo small;
        if (!facetest::LoadPhoto(root / ".." / "shared" / "fixtures" / "photos" / "astronaut.png", small))
            return;
        FACE_DETECT_SCALE scale;
        LoadNivraLibrary(scale);
        std::vector<FACE_DETECT_RESULT> faces;
        CFace fitted;
        if (DetectFaces(scale, small, ImageProcess::ColorProfile::GetStandardProfile(0), faces) != 1 ||
            fitted.InitFromLandmarks(faces[0].points, small) != 1)
            return;
        CImageDataInfo wide(small.width, small.height, 3, 2);
        if (!wide.ConvertColors(small, 0, 0, nullptr, nullptr) ||
            !ImageProcess::ResizeImage(wide, photo, kSide, kSide, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
            return;
        CFace::Scale(fitted, face, static_cast<double>(kSide) / small.width);
        ADJUST_PARAM_RESHAPE record;
        record.values.slim_jaw = 50;
        record.values.enlarge_l = 50;
        record.values.enlarge_r = 50;
        MVQCalcFaceReshape(items, face, record);
        ready = items.circleSizeCount == 2 && items.circleMoveCount == 2;
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void ReshapeOurs(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no fitted face");
    CImageDataInfo target(kSide, kSide, s.photo);
    for (auto _ : state)
        benchmark::DoNotOptimize(MVQProcessReshape(target, s.photo, 0, 0, {s.items}, nullptr, nullptr));
}

void ReshapeBlur(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no fitted face");
    CImageDataInfo target(kSide, kSide, s.photo);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ImageProcess::FastGaussianBlurImage(s.photo, target, 0, 0, s.face.measures.faceSize, nullptr));
}

// The stages on a copy of the photo (the copy is part of each figure).
void StageCircleSize(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no fitted face");
    CImageDataInfo image(kSide, kSide, s.photo);
    CSelectedRegion changed;
    for (auto _ : state) {
        image = s.photo;
        ImageProcess::CircleSize16(image.width, image.height, image.channels, image.stride, image.GetData(),
                                   s.items.circleSize, s.items.circleSizeCount, &changed);
    }
}

void StageCircleMove(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no fitted face");
    CImageDataInfo image(kSide, kSide, s.photo);
    CSelectedRegion changed;
    for (auto _ : state) {
        image = s.photo;
        ImageProcess::CircleMove16(image.width, image.height, image.channels, image.stride, image.GetData(),
                                   s.items.circleMove, s.items.circleMoveCount, &changed);
    }
}

void StageSharpen(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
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
