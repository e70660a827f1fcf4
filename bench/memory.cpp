// What a photo costs in memory: the program headless (its application, main window, panels
// and the document's work thread) opens a 24 MP portrait as a user does and takes it through
// face points, the make-over with a typical record and a save as JPEG; then it opens the same
// photo again five times, each time through the same make-over and save. The counters give
// resident memory less that of the program with no photo, per photo pixel: "face_points" and
// "makeover" when the step has settled (previews included), "save_peak" the highest resident
// memory during the save, "after_save" once it is done, "reshape" in the reshaping step after
// it (the make-over run at full size into its image), "reopen_1" … "reopen_5" at face
// points of each later open, and "reopen_ratio" the fifth reopen against the first open. Goals:
// make-over at most 20 B/px, save peak at most 30 B/px, reopen ratio at most 1.1. Memory is not
// timed, so there is no yardstick; the figures vary little from run to run.
//
// Two photos: the astronaut scaled to 6000 × 6000 and cut to its top 6000 × 4000 (Memory/6000:
// the skin region reaches across the frame, so every per-face image is photo-sized), and the
// astronaut at 2000 × 2000 in the middle of a flat 6000 × 4000 ground (Memory/2000: a face
// and body skin on a sixth of the frame). Runs alone as build/bench/bin/bench_memory; each photo
// is best measured in a process of its own (--benchmark_filter=Memory/2000), since what the first
// left to the allocator counts in the second's.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/morvane_app.h"
#include "bench/portrait_jpeg.h"
#include "bench/headless_program.h"
#include "imageprocess/kept_images.h"
#include "platform/appkit/message_loop.h"
#include "platform/system/processor.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kPixels = double{kWidth} * kHeight;
constexpr int kReopens = 5;

// Resident bytes of this process now.
double Resident()
{
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The highest resident bytes since the last ResetPeak.
double Peak()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Program : HeadlessProgram {
    fs::path photo;

    explicit Program(int side) : HeadlessProgram("memory", CVCTRL::kIdNo)
    {
        if (!problem.empty())
            return;
        photo = folder / "portrait.jpg";
        if (!benchphoto::WritePortraitJpeg(FixturePhoto("astronaut.png"), photo, kWidth, kHeight, side))
            problem = "no photo";
    }

    void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(600)) { HeadlessProgram::Settle(quiet); }

    bool OpenAtFacePoints()
    {
        if (!app->OpenImage(photo.string(), false) || app->m_step != 2 || app->m_faces.GetCount() != 1) {
            problem = "the photo did not open at face points with one face (step " + std::to_string(app->m_step) +
                      ", " + std::to_string(app->m_faces.GetCount()) + " faces) " + app->problem;
            return false;
        }
        Settle();
        return true;
    }

    // The make-over step with a typical record: smoothing and detail work on the skin, lips
    // and eyes.
    bool Makeover()
    {
        app->NextStep(0);
        Settle();
        if (app->m_step != 3) {
            problem = "no make-over step";
            return false;
        }
        app->SetMakeoverValues(TypicalMakeover(), 0);
        app->PushHistory(3);
        window->RefreshStepPanel();
        if (CVCTRL::CImageWnd* view = window->GetAfterView())
            view->UpdatePreview();
        Settle();
        return true;
    }

    // On from the make-over to the reshaping step, which runs the make-over into its image.
    bool Reshape()
    {
        app->NextStep(0);
        Settle();
        if (app->m_step != 4) {
            problem = "no reshaping step";
            return false;
        }
        return true;
    }

    bool Save(const char* name)
    {
        CVCTRL::SAVE_OPTIONS options;
        options.container = GUID_ContainerFormatJpeg;
        options.quality = 90;
        options.width = kWidth;
        options.height = kHeight;
        const fs::path to = folder / name;
        if (!app->ExportImage(to.c_str(), &options)) {
            problem = "the save failed: " + app->problem;
            return false;
        }
        Settle();
        return true;
    }
};

void Memory(benchmark::State& state)
{
    for (auto _ : state) {
        Program program(static_cast<int>(state.range(0)));
        if (!program.problem.empty()) {
            state.SkipWithError(program.problem.c_str());
            return;
        }
        program.Settle();
        const double empty = Resident();
        const auto perPixel = [&](double bytes) { return (bytes - empty) / kPixels; };
        if (!program.OpenAtFacePoints()) {
            state.SkipWithError(program.problem.c_str());
            return;
        }
        const double facePoints = perPixel(Resident());
        if (!program.Makeover()) {
            state.SkipWithError(program.problem.c_str());
            return;
        }
        const double makeover = perPixel(Resident());
        ResetPeak();
        if (!program.Save("saved.jpg")) {
            state.SkipWithError(program.problem.c_str());
            return;
        }
        const double savePeak = perPixel(Peak());
        const double afterSave = perPixel(Resident());
        if (!program.Reshape()) {
            state.SkipWithError(program.problem.c_str());
            return;
        }
        const double reshape = perPixel(Resident());
        state.counters["kept_MiB_after_save"] = static_cast<double>(ImageProcess::KeptImagesBytes()) / (1024.0 * 1024.0);
        state.counters["face_points"] = facePoints;
        state.counters["makeover"] = makeover;
        state.counters["save_peak"] = savePeak;
        state.counters["after_save"] = afterSave;
        state.counters["reshape"] = reshape;
        double last = facePoints;
        for (int i = 1; i <= kReopens; ++i) {
            if (!program.OpenAtFacePoints()) {
                state.SkipWithError(program.problem.c_str());
                return;
            }
            last = perPixel(Resident());
            state.counters["reopen_" + std::to_string(i)] = last;
            if (!program.Makeover() || !program.Save("again.jpg")) {
                state.SkipWithError(program.problem.c_str());
                return;
            }
        }
        state.counters["reopen_ratio"] = last / facePoints;
        state.counters["empty_MiB"] = empty / (1024.0 * 1024.0);
        state.counters["cores"] = GetProcessorCount();
        std::printf("24 MP photo, portrait %d px wide, resident memory less the empty program's %.0f MiB, per "
                    "pixel: face points %.1f B, make-over %.1f B, save peak %.1f B, after save %.1f B, reshaping "
                    "%.1f B, fifth reopen %.1f B (%.3f of the first open); %d cores\n",
                    static_cast<int>(state.range(0)), empty / (1024.0 * 1024.0), facePoints, makeover, savePeak,
                    afterSave, reshape, last, last / facePoints, GetProcessorCount());
    }
}

BENCHMARK(Memory)->Arg(kWidth)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (!platform::UseHeadlessBackend())
        return 1;
    platform::SetMonitors({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
