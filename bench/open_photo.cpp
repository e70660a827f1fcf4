// Opening a photo named on the command line: a start of the program (this benchmark run again as
// a child process, headless, with the program's main window) with a 24-megapixel JPEG named,
// from the moment it is started until the photo's faces are fitted; against the same read,
// detection, conversion into the working profile and face fit called directly in this process,
// on a face library and a metadata tool that are already loaded. The two alternate round by
// round, so that both see the same load; the counter "ratio" is the median of the rounds' ratios
// (target at most 2.0), "cores" the processors the run may use. The child's window time is when
// its start-up returned with the window shown. The stage counters (medians, milliseconds from the
// start) say where the start's time goes: read_ms when the photo was read, model_ms when the face
// library's models were ready (asked after the window, so never before it), detect_ms when its
// faces were found, convert_ms when it was in the working space, faces_ms when its faces were
// fitted, paint_ms when the window had drawn them (the first time after the fit that no message
// was left waiting). The photo is the astronaut scaled to 4000 × 4000
// beside a copy of its right half (one face), made in a folder of the run's own.
//
// Run alone: build/bench/bin/bench_open_photo [--rounds=N] (5 rounds unless told, at least 3).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/morvane_app.h"
#include "bench/quiet_app.h"
#include "face/face_detection.h"
#include "face/face_model.h"
#include "foundation/startup_marks.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/resize.h"
#include "mainwindow/main_wnd.h"
#include "platform/appkit/win_app.h"
#include "platform/registry/registry.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/monitor.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr const char* kChildArgument = "--open-photo-child";
constexpr double kTarget = 2.0;
constexpr int kChildSeconds = 120;

std::int64_t MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

int CoresUsable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                       : static_cast<int>(std::thread::hardware_concurrency());
}

// The data folder, the lock folder and the user profile of a start; the child takes the parent's.
void UseSandbox(const fs::path& folder)
{
    setenv("MORVANE_DATA_DIR", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, folder / "profile");
}

// ---- the child: one start of the program ----

// The stage times of one start, milliseconds after the parent started the child.
struct StageTimes {
    double window = 0, read = 0, model = 0, detect = 0, convert = 0, faces = 0, paint = 0;
};

// Waits for the face library's models on a thread of its own: a detection in a tiny image
// returns once they are read.
class ModelProbe {
public:
    ModelProbe()
        : thread([this] {
              CImageDataInfo tiny;
              std::vector<FACE_DETECT_RESULT> none;
              if (tiny.New(16, 16, 1, 1) && GetFaceDetectorFuncs().Detect != nullptr)
                  GetFaceDetectorFuncs().Detect(&tiny, &none, false);
              ready = MonotonicNanoseconds();
          })
    {
    }
    ~ModelProbe() { Ready(); }
    std::int64_t Ready()
    {
        if (thread.joinable())
            thread.join();
        return ready;
    }

private:
    std::int64_t ready = 0;
    std::thread thread;
};

// Starts the program with the photo named and serves its messages until the photo's faces are
// fitted and drawn; writes the stage times after the parent's start time (StageTimes' order),
// or a line of trouble.
int RunChild(const fs::path& sandbox, const std::string& photo, std::int64_t started, const fs::path& answer)
{
    std::ofstream out(answer);
    UseSandbox(sandbox);
    if (!platform::UseHeadlessBackend()) {
        out << "no headless display\n";
        return 1;
    }
    platform::SetMonitors({});
    CMVMorvaneApp::SetMainWindowFactory([](bool normalRun) { return std::make_unique<CMainWnd>(normalRun); });
    auto app = std::make_unique<QuietApp>();
    app->m_lpCmdLine = platform::appkit::JoinCommandLine({photo});
    if (!app->InitInstance()) {
        out << "start-up failed: " << app->problem << "\n";
        return 1;
    }
    const std::int64_t shown = MonotonicNanoseconds();
    ModelProbe model;
    const std::int64_t deadline = shown + std::int64_t{kChildSeconds} * 1000000000;
    std::string trouble;
    while (app->m_faces.GetCount() == 0) {
        platform::DispatchPendingMessages();
        if (!app->problem.empty())
            trouble = "the photo did not open: " + app->problem;
        else if (app->m_step != 0 && app->m_faces.GetCount() == 0)
            trouble = "no face found";
        else if (MonotonicNanoseconds() > deadline)
            trouble = "no faces in time";
        if (!trouble.empty())
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::int64_t fitted = MonotonicNanoseconds();
    while (trouble.empty() && platform::DispatchPendingMessages() != 0 && MonotonicNanoseconds() < deadline) {
    }
    const std::int64_t painted = MonotonicNanoseconds();
    const auto after = [started](std::int64_t time) { return time == 0 ? -1.0 : (time - started) * 1e-6; };
    if (trouble.empty())
        out << after(shown) << ' ' << after(StartupMarkTime(StartupMark::PhotoRead)) << ' ' << after(model.Ready())
            << ' ' << after(StartupMarkTime(StartupMark::FacesDetected)) << ' '
            << after(StartupMarkTime(StartupMark::PhotoConverted)) << ' ' << after(fitted) << ' ' << after(painted)
            << "\n";
    else
        out << trouble << "\n";
    out.close();
    app->ExitInstance();
    app.reset();
    CMVMorvaneApp::SetMainWindowFactory({});
    return trouble.empty() ? 0 : 1;
}

// ---- the parent ----

struct Setup {
    fs::path folder;
    fs::path photo;
    ImageProcess::IPConfigs configs;
    FACE_DETECT_SCALE scale;
    std::string problem;

    Setup()
    {
        char pattern[] = "/tmp/morvane-open-photo-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            problem = "no folder";
            return;
        }
        folder = pattern;
        fs::create_directories(folder / "photos");
        photo = (folder / "photos" / "portrait.jpg").string();
        UseSandbox(folder);
        ImageFile::SetTempFolder(folder / "temp");
        platform::UseHeadlessBackend();
        if (ImageProcess::Initialize(&configs) < 0) {
            problem = "the processing library did not start";
            return;
        }
        ImageProcess::ColorProfile::Initialize();
        ImageFile::ExifTool::Start();
        LoadNivraLibrary(scale);
        if (!MakePhoto()) {
            problem = "the photo could not be made";
            return;
        }
        // The library's model and the metadata tool warm, as the yardstick wants them.
        if (const int faces = Direct(); faces != 1)
            problem = "the yardstick fitted " + std::to_string(faces) + " faces instead of one";
    }
    ~Setup()
    {
        ImageFile::ExifTool::Release();
        ImageProcess::Release();
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, {});
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }

    bool MakePhoto() const
    {
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const fs::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        ImageFile::IMAGE_FILE_DATA data;
        CImageDataInfo small, square, photoImage;
        if (ImageFile::LoadPhotoByKind(data, small,
                                       (root / ".." / "shared" / "fixtures" / "photos" / "astronaut.png").string(),
                                       nullptr) != ImageFile::ERR_OK ||
            !ImageProcess::ResizeImage(small, square, kHeight, kHeight, ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr) ||
            !photoImage.New(kWidth, kHeight, square.channels, square.bytesPerChannel) ||
            !square.CopyRect(photoImage, 0, 0, 0, 0, kHeight, kHeight) ||
            !square.CopyRect(photoImage, kHeight, 0, kWidth - kHeight, 0, kWidth - kHeight, kHeight))
            return false;
        CVCTRL::SAVE_OPTIONS options;
        options.quality = 90;
        return ImageFile::SaveImageFile(photoImage, ImageFile::METADATA{}, options, photo.string(), {}) ==
               ImageFile::ERR_OK;
    }

    // The open's work on the photo, called directly: read, detect, convert into the working
    // profile, fit. The number of faces fitted.
    int Direct()
    {
        ImageFile::IMAGE_FILE_DATA data;
        CImageDataInfo loaded;
        if (ImageFile::LoadPhotoByKind(data, loaded, photo.string(), nullptr) != ImageFile::ERR_OK)
            return -1;
        const ImageProcess::ColorProfile::Profile& profile =
            data.profile.IsValid() ? data.profile : ImageProcess::ColorProfile::GetStandardProfile(0);
        std::vector<FACE_DETECT_RESULT> detections;
        DetectFaces(scale, loaded, profile, detections);
        CImageDataInfo converted;
        if (!converted.New(loaded.width, loaded.height, 3, 2) ||
            !ImageProcess::ColorProfile::ConvertImageBetweenProfiles(converted, loaded, 0, 0, profile,
                                                                     ImageProcess::ColorProfile::CameraRGBProfile,
                                                                     nullptr, nullptr))
            return -1;
        int fitted = 0;
        for (const FACE_DETECT_RESULT& detection : detections) {
            CFace face;
            fitted += face.InitFromLandmarks(detection.points, converted) == 1 ? 1 : 0;
        }
        return fitted;
    }

    // One start of the program in a child process: its stage times.
    bool Ours(StageTimes& times, std::string& trouble) const
    {
        const fs::path answer = folder / "answer.txt";
        fs::remove(answer);
        std::string program = fs::read_symlink("/proc/self/exe").string();
        std::string flag = kChildArgument;
        std::string sandbox = folder.string();
        std::string photoPath = photo.string();
        std::string answerPath = answer.string();
        const std::int64_t started = MonotonicNanoseconds();
        std::string startedText = std::to_string(started);
        char* argv[] = {program.data(),  flag.data(),       sandbox.data(), photoPath.data(),
                        startedText.data(), answerPath.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            trouble = "the child did not start";
            return false;
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(answer);
        std::string line;
        std::getline(in, line);
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &times.window, &times.read, &times.model,
                        &times.detect, &times.convert, &times.faces, &times.paint) != 7) {
            trouble = line.empty() ? "the child answered nothing" : line;
            return false;
        }
        return true;
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void BM_OpenPhotoFromStartAgainstDirect(benchmark::State& state)
{
    Setup& setup = TheSetup();
    if (!setup.problem.empty()) {
        state.SkipWithError(setup.problem.c_str());
        return;
    }
    // A first start that is not timed: the program's settings and caches as after any start.
    StageTimes times;
    std::string trouble;
    if (!setup.Ours(times, trouble)) {
        state.SkipWithError(trouble.c_str());
        return;
    }
    std::vector<double> ratios, direct;
    std::vector<StageTimes> starts;
    for (auto _ : state) {
        const std::int64_t start = MonotonicNanoseconds();
        const int faces = setup.Direct();
        const double directMs = (MonotonicNanoseconds() - start) * 1e-6;
        if (faces != 1) {
            state.SkipWithError("the yardstick lost the face");
            return;
        }
        if (!setup.Ours(times, trouble)) {
            state.SkipWithError(trouble.c_str());
            return;
        }
        ratios.push_back(times.faces / directMs);
        direct.push_back(directMs);
        starts.push_back(times);
        std::printf("round %zu: window %.0f, read %.0f, model %.0f, detect %.0f, convert %.0f, faces %.0f, paint %.0f "
                    "ms; direct %.0f ms, ratio %.2f\n",
                    ratios.size(), times.window, times.read, times.model, times.detect, times.convert, times.faces,
                    times.paint, directMs, times.faces / directMs);
    }
    const auto median = [&starts](double StageTimes::*stage) {
        std::vector<double> values;
        for (const StageTimes& start : starts)
            values.push_back(start.*stage);
        return Median(values);
    };
    const int cores = CoresUsable();
    state.counters["ratio"] = Median(ratios);
    state.counters["target"] = kTarget;
    state.counters["ours_ms"] = median(&StageTimes::faces);
    state.counters["direct_ms"] = Median(direct);
    state.counters["window_ms"] = median(&StageTimes::window);
    state.counters["read_ms"] = median(&StageTimes::read);
    state.counters["model_ms"] = median(&StageTimes::model);
    state.counters["detect_ms"] = median(&StageTimes::detect);
    state.counters["convert_ms"] = median(&StageTimes::convert);
    state.counters["paint_ms"] = median(&StageTimes::paint);
    state.counters["cores"] = cores;
    std::printf("rounds %zu, %d cores: start to faces %.0f ms (window %.0f ms), direct %.0f ms (medians); "
                "median ratio %.2f (target %.1f)\n",
                ratios.size(), cores, median(&StageTimes::faces), median(&StageTimes::window), Median(direct),
                Median(ratios), kTarget);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], kChildArgument) == 0)
        return RunChild(argv[2], argv[3], std::strtoll(argv[4], nullptr, 10), argv[5]);
    int rounds = 5;
    if (argc > 1 && std::strncmp(argv[1], "--rounds=", 9) == 0) {
        rounds = std::max(3, std::atoi(argv[1] + 9));
        --argc;
        std::memmove(argv + 1, argv + 2, sizeof(char*) * static_cast<std::size_t>(argc));
    }
    benchmark::RegisterBenchmark("BM_OpenPhotoFromStartAgainstDirect", BM_OpenPhotoFromStartAgainstDirect)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(rounds);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
