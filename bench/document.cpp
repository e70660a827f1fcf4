// The document's full-resolution output: PostProcessOutput on the work thread (the make-over in
// memory-sized tiles, then the reshape) of a 6000 × 4000 photo with one face and a typical
// preset, against the make-over and the reshape called directly on the whole image in the
// same run. The goal is a ratio of at most 1.15. The face is the astronaut's, fitted and
// given its regions on the photo at its own size and then scaled up, as the program scales
// faces; the photo is the astronaut scaled to 4000 × 4000 beside a copy of its left part.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/face_reshape_items.h"
#include "app/makeover.h"
#include "app/morvane_app.h"
#include "bench/yardstick.h"
#include "face/face_detection.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/resize.h"
#include "platform/window/backend.h"
#include "tests/face/face_build_order.h"
#include "tests/face/test_photos.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Setup {
    ImageProcess::IPConfigs configs;
    fs::path folder;
    std::unique_ptr<CMVMorvaneApp> app;
    bool ready = false;

    Setup()
    {
        char pattern[] = "/tmp/morvane-document-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        setenv("MORVANE_DATA_DIR", (folder / "data").c_str(), 1);
        platform::UseHeadlessBackend();
        ImageProcess::Initialize(&configs);
        ImageProcess::ColorProfile::Initialize();
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const fs::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        CImageDataInfo small;
        if (!facetest::LoadPhoto(root / ".." / "shared" / "fixtures" / "photos" / "astronaut.png", small))
            return;
        FACE_DETECT_SCALE scale;
        LoadNivraLibrary(scale);
        std::vector<FACE_DETECT_RESULT> detections;
        CImageDataInfo wide(small.width, small.height, 3, 2);
        CFace fitted;
        CImageDataInfo square;
        if (DetectFaces(scale, small, ImageProcess::ColorProfile::GetStandardProfile(0), detections) != 1 ||
            !wide.ConvertColors(small, 0, 0, nullptr, nullptr) ||
            fitted.InitFromLandmarks(detections[0].points, wide) != 1 ||
            !ImageProcess::ResizeImage(wide, square, kHeight, kHeight, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr))
            return;
        facetest::BuildFaceRegions(fitted, wide);

        app = std::make_unique<CMVMorvaneApp>();
        CImageDataInfo& photo = app->m_stepImages[0];
        if (!photo.New(kWidth, kHeight, 3, 2) || !square.CopyRect(photo, 0, 0, 0, 0, kHeight, kHeight) ||
            !square.CopyRect(photo, kHeight, 0, 0, 0, kWidth - kHeight, kHeight))
            return;
        auto face = std::make_unique<CFace>();
        CFace::Scale(fitted, *face, static_cast<double>(kHeight) / small.width);
        face->fitted = 1;
        app->m_faces.faces.push_back(face.release());
        app->m_faces.current = 0;
        app->m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
        app->m_step = 3;
        app->m_highestStep = 4;

        // A typical preset: smoothing and detail work on the skin, lips and eyes, a slimmer jaw
        // and larger eyes.
        MAKEOVER_VALUES makeover;
        makeover.Reset();
        makeover.smoothing = 50;
        makeover.pores = 30;
        makeover.wrinkles = 30;
        makeover.shine = 20;
        makeover.redness = 20;
        makeover.eye_bag = 40;
        makeover.dark_circles = 30;
        makeover.texture_amount = 30;
        makeover.eye_sharpen_l = makeover.eye_sharpen_r = 30;
        makeover.whites_l = makeover.whites_r = 30;
        makeover.teeth_whiten = 40;
        makeover.lip_saturation = 20;
        RESHAPE_VALUES reshape;
        reshape.slim_jaw = 50;
        reshape.enlarge_l = 50;
        reshape.enlarge_r = 50;
        app->SetMakeoverValues(makeover, 0);
        app->SetReshapeValues(reshape, 0);
        app->PushHistory(3);
        app->PushHistory(4);
        app->StartWorkThread();
        ready = app->GetWorkThread().IsRunning();
    }
    ~Setup()
    {
        app.reset();
        ImageProcess::Release();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void OutputOurs(benchmark::State& state)
{
    Setup& setup = TheSetup();
    if (!setup.ready) {
        state.SkipWithError("no document");
        return;
    }
    for (auto _ : state) {
        CImageDataInfo output;
        if (!setup.app->GetWorkThread().PostProcessOutput(output, nullptr)) {
            state.SkipWithError("the output failed");
            return;
        }
        benchmark::DoNotOptimize(output.GetData());
    }
}

void OutputDirect(benchmark::State& state)
{
    Setup& setup = TheSetup();
    if (!setup.ready) {
        state.SkipWithError("no document");
        return;
    }
    CMVMorvaneApp& app = *setup.app;
    const CImageDataInfo& source = app.m_stepImages[0];
    ADJUST_PARAM_MAKEOVER makeover;
    ADJUST_PARAM_RESHAPE reshape;
    app.CopyLiveMakeover(makeover);
    app.CopyLiveReshape(reshape);
    std::vector<FACE_RESHAPE_ITEMS> items(1);
    for (auto _ : state) {
        CImageDataInfo output;
        output = source;
        MVQProcessMakeover(output, source, 0, 0, app.m_faces.faces, {&makeover}, nullptr, nullptr);
        items[0] = FACE_RESHAPE_ITEMS();
        MVQCalcFaceReshape(items[0], *app.m_faces.faces[0], reshape);
        if (!MVQProcessReshape(output, output, 0, 0, items, nullptr, nullptr)) {
            state.SkipWithError("the reshape failed");
            return;
        }
        benchmark::DoNotOptimize(output.GetData());
    }
}

BENCHMARK(OutputOurs)->Apply(yardstick::Configure);
BENCHMARK(OutputDirect)->Apply(yardstick::Configure);

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv, "Direct"); }
