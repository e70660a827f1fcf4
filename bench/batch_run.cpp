// A batch run over eight copies of the astronaut (the smoothing-and-slim-face retouch, JPEG
// out) through the batch worker and the program's processor, against the same stages called
// directly in a loop in the same run: load, detect, fit, regions, make-over, reshape, convert
// and save. Target: the worker at most 1.1 times the direct loop.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "batch/batch_processor.h"
#include "app/face_reshape_items.h"
#include "app/makeover.h"
#include "batch/batch_items.h"
#include "batch/batch_worker.h"
#include "bench/yardstick.h"
#include "face/face_array.h"
#include "face/face_detection.h"
#include "face/reshape.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;
using ImageProcess::ColorProfile::CameraRGBProfile;
using ImageProcess::ColorProfile::ConvertImageBetweenProfiles;
using ImageProcess::ColorProfile::GetStandardProfile;

constexpr int kPhotos = 8;

void Retouch(MAKEOVER_VALUES& makeover, RESHAPE_VALUES& reshape)
{
    makeover.smoothing = 70;
    reshape.slim_face = 60;
}

struct Setup {
    ImageProcess::IPConfigs configs;
    FACE_DETECT_SCALE scale;
    fs::path folder;
    std::vector<std::string> photos;
    bool ready = false;

    Setup()
    {
        ImageProcess::Initialize(&configs);
        LoadNivraLibrary(scale);
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const fs::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        folder = fs::temp_directory_path() / ("morvane_bench_batch_" + std::to_string(::getpid()));
        fs::create_directories(folder / "in");
        for (int i = 0; i < kPhotos; ++i) {
            const fs::path copy = folder / "in" / ("astronaut" + std::to_string(i + 1) + ".png");
            fs::copy_file(root / ".." / "shared" / "fixtures" / "photos" / "astronaut.png", copy,
                          fs::copy_options::overwrite_existing);
            photos.push_back(copy.string());
        }
        ready = GetFaceDetectorFuncs().Detect != nullptr;
    }
    ~Setup()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BatchRunOurs(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no face library");
    CBatchParams params;
    params.output.folder = (s.folder / "worker").string();
    params.overwrite_option = BATCH_OVERWRITE_REPLACE;
    std::vector<BATCH_PHOTO> photos;
    for (const std::string& path : s.photos) {
        BATCH_PHOTO photo;
        ReadBatchPhoto(photo, path);
        photos.push_back(photo);
    }
    CMVQBatchProcessor processor(&s.scale);
    Retouch(processor.makeover, processor.reshape);
    for (auto _ : state) {
        CBatchProgressState progress;
        BATCH_RUN run;
        run.params = &params;
        run.processor = &processor;
        run.progress = &progress;
        BuildBatchItems(params, photos, run.inputs, run.outputs);
        RunBatchWorker(run);
        if (!progress.Get().errors.empty())
            return state.SkipWithError(progress.Get().errors.front().c_str());
    }
}

// The stages by hand, as a caller that knows the photo has one face would run them.
void BatchRunDirect(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready)
        return state.SkipWithError("no face library");
    const fs::path out = s.folder / "direct";
    fs::create_directories(out);
    ADJUST_PARAM_MAKEOVER makeover;
    ADJUST_PARAM_RESHAPE reshape;
    Retouch(makeover.values, reshape.values);
    SAVE_OPTIONS options;
    options.profile = &GetStandardProfile(0);
    for (auto _ : state) {
        for (const std::string& path : s.photos) {
            ImageFile::IMAGE_FILE_DATA data;
            CImageDataInfo photo;
            std::vector<FACE_DETECT_RESULT> found;
            CImageDataInfo working;
            if (ImageFile::LoadPhotoByKind(data, photo, path, nullptr) != ImageFile::ERR_OK ||
                DetectFaces(s.scale, photo, data.profile, found) != 1 || !working.New(photo.width, photo.height, 3, 2) ||
                !ConvertImageBetweenProfiles(working, photo, 0, 0, data.profile, CameraRGBProfile, nullptr, nullptr))
                return state.SkipWithError("load or detection failed");
            CFaceArray faces;
            auto* face = new CFace;
            faces.faces.push_back(face);
            if (face->InitFromLandmarks(found[0].points, working) != 1)
                return state.SkipWithError("fit failed");
            face->CalcMeasures();
            face->GenerateEyebrowRegions(working);
            face->GenerateEyeRegions(working);
            face->GenerateNoseRegion(working);
            face->GenerateMouthRegions(working);
            face->GenerateFaceRegion(nullptr, working, 1, nullptr);
            face->GenerateEyeBagRegions(working);
            face->GenerateCheekRegion();
            face->GenerateFaceContourRegions();
            face->SampleSkinColors(working);

            CImageDataInfo made;
            made = working;
            MVQProcessMakeover(made, working, 0, 0, faces.faces, {&makeover}, nullptr, nullptr);
            FACE_RESHAPE_ITEMS items;
            MVQCalcFaceReshape(items, *face, reshape);
            MVQProcessReshape(working, made, 0, 0, {items}, nullptr, nullptr);
            CImageDataInfo output(working.width, working.height, 3, 1);
            if (!ConvertImageBetweenProfiles(output, working, 0, 0, CameraRGBProfile, GetStandardProfile(0), nullptr,
                                             nullptr) ||
                ImageFile::SaveImageFile(output, data.metadata, options,
                                         (out / fs::path(path).filename().replace_extension(".jpg")).string(),
                                         path) != ImageFile::ERR_OK)
                return state.SkipWithError("save failed");
        }
    }
}

void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

// Alternating, so that a machine busy with other work weighs on both alike.
BENCHMARK(BatchRunDirect)->Apply(Configure);
BENCHMARK(BatchRunOurs)->Apply(Configure);
BENCHMARK(BatchRunDirect)->Apply(Configure);
BENCHMARK(BatchRunOurs)->Apply(Configure);

} // namespace

int main(int argc, char** argv)
{
    return yardstick::Main(argc, argv, "Direct");
}
