// Start-up of the program, headless: the application's InitInstance up to its shown main
// window (folders, language files, configuration, libraries, the instance lock, accelerators,
// tools, settings and the window with its display area) against the three libraries it waits
// for started directly in the same run: the processing library, the face library and the
// metadata tool. The goal is a ratio of at most 1.5.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/morvane_app.h"
#include "bench/quiet_app.h"
#include "bench/yardstick.h"
#include "face/face_detection.h"
#include "imagefile/exiftool_driver.h"
#include "imageprocess/library_startup.h"
#include "mainwindow/main_wnd.h"
#include "platform/registry/registry.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/monitor.h"

namespace {

namespace fs = std::filesystem;

// A data folder, a lock folder and a user profile of the run's own.
struct Sandbox {
    Sandbox()
    {
        char pattern[] = "/tmp/morvane-startup-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        setenv("MORVANE_DATA_DIR", (folder / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, folder / "profile");
    }
    ~Sandbox()
    {
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, {});
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

void StartupOurs(benchmark::State& state)
{
    Sandbox sandbox;
    CMVMorvaneApp::SetMainWindowFactory([](bool normalRun) { return std::make_unique<CMainWnd>(normalRun); });
    const fs::path folder = fs::current_path();
    for (auto _ : state) {
        state.PauseTiming();
        ForgetNivraLibraryForTesting();
        auto app = std::make_unique<QuietApp>();
        state.ResumeTiming();
        const bool started = app->InitInstance();
        state.PauseTiming();
        const bool shown = started && platform::IsWindowVisible(app->GetMainHwnd());
        app->ExitInstance();
        const std::string problem = app->problem;
        app.reset();
        platform::DispatchPendingMessages();
        fs::current_path(folder);
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError(("start-up failed: " + problem).c_str());
            break;
        }
    }
    CMVMorvaneApp::SetMainWindowFactory({});
}

void StartupDirect(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ForgetNivraLibraryForTesting();
        state.ResumeTiming();
        const bool started = ImageProcess::Initialize(nullptr) >= 0;
        if (!started) {
            state.SkipWithError("the processing library did not start");
            break;
        }
        FACE_DETECT_SCALE scale;
        LoadNivraLibrary(scale);
        ImageFile::ExifTool::Start();
        state.PauseTiming();
        ImageFile::ExifTool::Release();
        ImageProcess::Release();
        state.ResumeTiming();
    }
}

void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
}

// The libraries started directly first: after a start of the program in the same process
// their start no longer reads what a first start reads, which would flatter the yardstick.
BENCHMARK(StartupDirect)->Apply(Configure);
BENCHMARK(StartupOurs)->Apply(Configure);

} // namespace

int main(int argc, char** argv)
{
    // Both sides on the same headless display, so that the graphics device each probes is the same.
    if (!platform::UseHeadlessBackend())
        return 1;
    platform::SetMonitors({});
    return yardstick::Main(argc, argv, "Direct");
}
