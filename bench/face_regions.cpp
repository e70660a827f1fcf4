// The regions of one face, built in the program's order (measures, eyebrows, eyes, nose, mouth,
// skin with the body skin of a one-face photo, eye bags, cheeks, contour shading, skin samples)
// on a 6000 × 4000 16-bit photo in the working colour space: the astronaut scaled up to 4000 ×
// 4000 in the middle of a wider picture, the face fitted there. The yardstick is OpenCV
// converting the same photo, as 32-bit floats, to Lab in the same run; the target ratio is at
// most 3. The skin region, the contour shading and the skin samples are timed alone for their
// shares.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/yardstick.h"
#include "face/face_detection.h"
#include "face/face_model.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/resize.h"
#include "tests/face/face_build_order.h"
#include "tests/face/test_photos.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kSide = yardstick::kHeight; // the square photo's side when scaled up
constexpr int kLeft = (yardstick::kWidth - kSide) / 2;

struct Setup {
    ImageProcess::IPConfigs configs;
    CImageDataInfo photo; // 16-bit CameraRGB, 6000 × 4000
    std::vector<LandmarkPoint> points; // the detection, in the photo's coordinates
    bool ready = false;

    Setup()
    {
        namespace cp = ImageProcess::ColorProfile;
        cp::Initialize();
        ImageProcess::Initialize(&configs);
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const std::filesystem::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        CImageDataInfo small;
        if (!facetest::LoadPhoto(root / ".." / "shared" / "fixtures" / "photos" / "astronaut.png", small))
            return;
        FACE_DETECT_SCALE scale;
        LoadNivraLibrary(scale);
        std::vector<FACE_DETECT_RESULT> faces;
        if (DetectFaces(scale, small, cp::GetStandardProfile(0), faces) != 1)
            return;
        const double k = static_cast<double>(kSide) / small.width;
        for (const LandmarkPoint& p : faces[0].points)
            points.push_back({kLeft + static_cast<int>(p.x * k), static_cast<int>(p.y * k)});

        CImageDataInfo working(small.width, small.height, 3, 2), square;
        if (!cp::ConvertImageBetweenProfiles(working, small, 0, 0, cp::GetStandardProfile(0), cp::CameraRGBProfile,
                                             nullptr, nullptr) ||
            !ImageProcess::ResizeImage(working, square, kSide, kSide, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr) ||
            !photo.New(yardstick::kWidth, yardstick::kHeight, 3, 2) ||
            !square.CopyRect(photo, kLeft, 0, 0, 0, kSide, kSide))
            return;
        CFace face;
        ready = face.InitFromLandmarks(points, photo) == 1;
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BuildRegions(CFace& face, const CImageDataInfo& image)
{
    face.CalcMeasures();
    facetest::BuildFaceRegions(face, image);
}

void FaceRegionsOurs(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no fitted face");
    CFace face;
    face.InitFromLandmarks(s.points, s.photo);
    for (auto _ : state)
        BuildRegions(face, s.photo);
    if (!face.partRegions[PART_FACE].IsValid())
        state.SkipWithError("no skin region");
}

// One stage of the build alone, on a face whose regions are all built.
template <typename Stage>
void TimeStage(benchmark::State& state, Stage stage)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no fitted face");
    CFace face;
    face.InitFromLandmarks(s.points, s.photo);
    BuildRegions(face, s.photo);
    for (auto _ : state)
        stage(face, s.photo);
}

// The skin region (it holds the image-wide body-skin test).
void StageSkinRegion(benchmark::State& state)
{
    TimeStage(state, [](CFace& face, const CImageDataInfo& photo) { face.GenerateFaceRegion(nullptr, photo, 1, nullptr); });
}

// The contour shading (fourteen feathered shapes limited to the skin).
void StageContour(benchmark::State& state)
{
    TimeStage(state, [](CFace& face, const CImageDataInfo&) { face.GenerateFaceContourRegions(); });
}

// The skin samples (the skin averages over the skin region's box).
void StageSkinSamples(benchmark::State& state)
{
    TimeStage(state, [](CFace& face, const CImageDataInfo& photo) { face.SampleSkinColors(photo); });
}

#ifdef MORVANE_HAVE_OPENCV
void FaceRegionsOpenCV(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no fitted face");
    cv::Mat wide(s.photo.height, s.photo.width, CV_16UC3, s.photo.GetData(), static_cast<size_t>(s.photo.stride));
    cv::Mat floats, lab;
    wide.convertTo(floats, CV_32FC3, 1.0 / 65535.0);
    for (auto _ : state)
        cv::cvtColor(floats, lab, cv::COLOR_BGR2Lab);
}
#endif

} // namespace

BENCHMARK(FaceRegionsOurs)->Apply(yardstick::Configure);
#ifdef MORVANE_HAVE_OPENCV
BENCHMARK(FaceRegionsOpenCV)->Apply(yardstick::Configure);
#endif
BENCHMARK(StageSkinRegion)->Apply(yardstick::Configure);
BENCHMARK(StageContour)->Apply(yardstick::Configure);
BENCHMARK(StageSkinSamples)->Apply(yardstick::Configure);

int main(int argc, char** argv) { return yardstick::Main(argc, argv); }
