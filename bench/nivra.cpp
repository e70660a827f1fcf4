// The face library against dlib called directly, on the program's 640-pixel grey detection
// image of the astronaut photo: one detection with its landmarks (dlib: the frontal detector,
// then the shape predictor in each box it finds), and one landmark fit in the detector's box.
// The library should add almost nothing: "ratio" (library / dlib, best times) at or below 1.1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>

#include "face/face_detection.h"
#include "foundation/image_data_info.h"
#include "imageprocess/color_profile.h"
#include "tests/face/test_photos.h"

namespace {

constexpr const char* kModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

struct Setup {
    CImageDataInfo grey;
    dlib::array2d<unsigned char> dlibGrey;
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
    dlib::rectangle box;
    FACE_DETECT_RESULT request;
    bool ready = false;

    Setup()
    {
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const std::filesystem::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        CImageDataInfo photo;
        if (!facetest::LoadPhoto(root / ".." / "shared" / "fixtures" / "photos" / "astronaut.png", photo))
            return;
        FACE_DETECT_SCALE scale;
        LoadNivraLibrary(scale);
        const auto& profile = ImageProcess::ColorProfile::GetStandardProfile(0);
        if (GetFaceDetectorFuncs().Detect == nullptr || !PrepareDetectionImage(scale, grey, photo, profile))
            return;
        dlibGrey.set_size(grey.height, grey.width);
        for (long y = 0; y < grey.height; ++y)
            std::copy_n(grey.GetPixelPtr(0, static_cast<std::int32_t>(y)), grey.width, &dlibGrey[y][0]);
        dlib::deserialize(kModel) >> predictor;
        const std::vector<dlib::rectangle> faces = detector(dlibGrey);
        if (faces.size() != 1)
            return;
        box = faces[0];
        request.left = static_cast<std::int32_t>(box.left());
        request.top = static_cast<std::int32_t>(box.top());
        request.right = static_cast<std::int32_t>(box.right() + 1);
        request.bottom = static_cast<std::int32_t>(box.bottom() + 1);
        request.size = static_cast<double>(box.width());
        // The library reads its model on its first call; not part of what is timed.
        std::vector<FACE_DETECT_RESULT> warm;
        ready = GetFaceDetectorFuncs().Detect(&grey, &warm, true) == 1;
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

double g_dlibDetect = 0;
double g_dlibFit = 0;

template <typename Work> double BestSeconds(benchmark::State& state, Work work)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_DlibDetectAndFit(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no face library or no face");
    g_dlibDetect = BestSeconds(state, [&] {
        for (const dlib::rectangle& face : s.detector(s.dlibGrey))
            benchmark::DoNotOptimize(s.predictor(s.dlibGrey, face));
    });
}

void BM_LibraryDetect(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no face library or no face");
    std::vector<FACE_DETECT_RESULT> faces;
    const double best = BestSeconds(state, [&] { benchmark::DoNotOptimize(GetFaceDetectorFuncs().Detect(&s.grey, &faces, true)); });
    if (g_dlibDetect > 0)
        state.counters["ratio"] = best / g_dlibDetect;
}

void BM_DlibFit(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no face library or no face");
    g_dlibFit = BestSeconds(state, [&] { benchmark::DoNotOptimize(s.predictor(s.dlibGrey, s.box)); });
}

void BM_LibraryFit(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no face library or no face");
    const double best = BestSeconds(state, [&] {
        FACE_DETECT_RESULT request = s.request;
        benchmark::DoNotOptimize(GetFaceDetectorFuncs().FitLandmarks(&s.grey, &request));
    });
    if (g_dlibFit > 0)
        state.counters["ratio"] = best / g_dlibFit;
}

} // namespace

BENCHMARK(BM_DlibDetectAndFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_LibraryDetect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_DlibFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK(BM_LibraryFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK_MAIN();
