// A slider click in the make-over step to the updated after view: the program headless (its
// application, main window, panels and the document's work thread), a 24 MP photo with one
// face open in a 1920 × 1080 after view at fit and at 1:1 (centred on the face). One round
// presses the skin-smoothing slider at a new value and runs the window thread's messages
// until the view has painted the preview of that value; the yardstick, in the same round,
// runs the same make-over stages directly on the region that preview worked on (the region
// copied from the view's preview source, the make-over of the live record with the faces at
// the view's scale). The goal is a ratio of at most 1.2; the counter "ratio" is the median
// of the rounds' ratios, "ours_ms" and "direct_ms" their median times, "made_ms" the median
// time from the press until the preview thread had the region processed ("start_ms" until it
// began it), and "paint_ms" the median time of the paint that showed it; "twice" counts the
// rounds whose press ran the preview more than once.
//
// The photo is the astronaut scaled to 6000 × 6000 and cut to its top 6000 × 4000 (one face;
// lower rows hold a false one), written as a JPEG at start and opened as a user opens a photo. Runs alone as
// build/bench/bin/bench_slider_preview (a --benchmark_filter picks one zoom).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/makeover.h"
#include "app/morvane_app.h"
#include "bench/portrait_jpeg.h"
#include "bench/headless_program.h"
#include "foundation/tile_runner.h"
#include "imageview/image_wnd.h"
#include "mainwindow/main_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/registry/registry.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Watches the after view. The preview function is wrapped so that each run knows the
// smoothing value the live record held when it began; a run that began with the pressed value
// made its region with it (the record changes once per press). The preview thread hands the
// view's tools each processed region just before it is copied into the shown image, and the
// first paint after that shows it.
class PreviewWatch : public CVCTRL::IImageWndTool {
public:
    PreviewWatch()
    {
        m_name = "bench_preview_watch";
        m_uniqueName = 0;
        m_eventMask = CVCTRL::kToolEventDraw | CVCTRL::kToolEventProcessPreview;
    }
    // On the preview thread, in place of the application's preview function.
    static void Run(CVCTRL::CImageWnd* view, CImageDataInfo* destination, const CImageDataInfo* source, double scale,
                    int x, int y, const CImageDataInfo* fullSource)
    {
        PreviewWatch& watch = *active;
        watch.startedAt = Clock::now();
        CMVMorvaneApp* app = GetMorvaneApp();
        {
            life_lock hold(app->m_makeover.lock);
            watch.runValue = app->m_makeover.values.smoothing;
        }
        CMVMorvaneApp::RenderViewRegion(view, destination, source, scale, x, y, fullSource);
        watch.width = destination->width;
        watch.height = destination->height;
        watch.x = x;
        watch.y = y;
        watch.scale = scale;
        watch.source = source;
    }
    void ProcessPreview(CImageDataInfo*, const CImageDataInfo*, int, int) override
    {
        madeAt = Clock::now();
        madeValue = runValue;
        made.fetch_add(1);
    }
    void Draw(platform::gfx::RenderTarget*, int, int, const RECT&, const CVCTRL::UI_METRICS*,
              const CVCTRL::COLOR_SCHEME*) override
    {
        const int now = made.load();
        if (now != drawn) {
            drawn = now;
            paintedAt = Clock::now();
            paintedValue = madeValue.load();
        }
    }

    inline static PreviewWatch* active = nullptr;
    // Written by the preview thread, read by the window thread once the region is shown.
    int runValue = 0;
    std::atomic<int> madeValue{-1};
    std::atomic<int> made{0};
    Clock::time_point startedAt, madeAt;
    int width = 0, height = 0, x = 0, y = 0;
    double scale = 1.0;
    const CImageDataInfo* source = nullptr;
    // Window thread only.
    int drawn = 0;
    int paintedValue = -1;
    Clock::time_point paintedAt;
};

struct Program : HeadlessProgram {
    CVCTRL::CImageWnd* view = nullptr;
    CVCTRL::CSlider* slider = nullptr;
    PreviewWatch watch;
    Clock::time_point paintBegunAt;

    Program() : HeadlessProgram("slider", CVCTRL::kIdNo)
    {
        if (!problem.empty())
            return;
        const fs::path photo = folder / "portrait.jpg";
        if (!benchphoto::WritePortraitJpeg(FixturePhoto("astronaut.png"), photo, kWidth, kHeight, kWidth)) {
            problem = "no photo";
            return;
        }
        if (!app->OpenImage(photo.string(), false) || app->m_step != 2 || app->m_faces.GetCount() != 1) {
            problem = "the photo did not open at face points with one face (step " + std::to_string(app->m_step) +
                      ", " + std::to_string(app->m_faces.GetCount()) + " faces) " + app->problem;
            return;
        }
        platform::appkit::PumpPendingMessages();
        app->NextStep(0);
        platform::appkit::PumpPendingMessages();
        if (app->m_step != 3) {
            problem = "no make-over step";
            return;
        }
        app->SetMakeoverValues(TypicalMakeover(), 0);
        app->PushHistory(3);
        window->RefreshStepPanel();
        window->SetDisplayLayout(0);
        platform::appkit::PumpPendingMessages();

        view = window->GetAfterView();
        CMakeoverRows& rows = window->m_rightPanel.m_makeover.m_skinDetails.rows;
        for (std::size_t i = 0; i < rows.Table().size(); ++i)
            if (rows.Table()[i].field == &MAKEOVER_VALUES::smoothing)
                slider = &rows.Slider(i);
        if (!view || !slider || !slider->m_hWnd) {
            problem = "no after view or smoothing slider";
            return;
        }
        // The main window grown or shrunk so that the after view is 1920 × 1080.
        const HWND main = window->m_hWnd;
        platform::ShowWindow(main, SW_RESTORE);
        for (int pass = 0; pass < 3; ++pass) {
            RECT outer{}, inner{};
            platform::GetWindowRect(main, outer);
            platform::GetClientRect(view->m_hWnd, inner);
            const int dx = kViewWidth - (inner.right - inner.left), dy = kViewHeight - (inner.bottom - inner.top);
            if (dx == 0 && dy == 0)
                break;
            platform::SetWindowPos(main, 0, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                                   SWP_NOZORDER | SWP_NOMOVE);
            platform::appkit::PumpPendingMessages();
        }
        RECT inner{};
        platform::GetClientRect(view->m_hWnd, inner);
        if (inner.right - inner.left != kViewWidth || inner.bottom - inner.top != kViewHeight) {
            problem = "the after view is " + std::to_string(inner.right - inner.left) + " x " +
                      std::to_string(inner.bottom - inner.top);
            return;
        }
        view->AddTool(&watch);
        PreviewWatch::active = &watch;
        view->m_previewCallback = &PreviewWatch::Run;
    }

    ~Program() override
    {
        if (view) {
            view->m_previewCallback = &CMVMorvaneApp::RenderViewRegion;
            view->RemoveTool(&watch);
        }
    }

    // Notes when the view's paint began.
    void Dispatched(const platform::Message& m) override
    {
        if (view && m.window == reinterpret_cast<std::uintptr_t>(view->m_hWnd) && m.message == WM_PAINT)
            paintBegunAt = Clock::now();
    }

    void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(400)) { HeadlessProgram::Settle(quiet); }

    // The view at the zoom (fit, or 1:1 centred on the face), settled.
    void Zoom(int mode)
    {
        window->SetViewZoom(mode);
        if (mode == CVCTRL::kZoomOneToOne) {
            const CSelectedRegion& face = app->m_faces.faces[0]->partRegions[PART_FACE];
            const IntRect r = face.GetRect();
            view->CenterOnImagePoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        view->m_zoomCacheReady.Wait(-1);
        Settle();
    }

    // The client point of the slider's track at the value.
    LPARAM PointOf(int value) const
    {
        const int x = slider->trackMargin +
                      static_cast<int>(std::nearbyint(float(value - slider->minimum) * slider->pixelsPerUnit));
        return MakePointLParam(x, 2);
    }

    // One press of the slider at the value: the times from the press until the view painted
    // its preview of the value, until the preview thread had made it, until that paint began
    // and until the preview function began its last run, and the preview runs until then.
    // False when nothing was shown within 60 s.
    bool Click(int value, double& painted, double& made, double& paintBegun, double& started, int& runs)
    {
        const int madeBefore = watch.made.load();
        const auto start = Clock::now();
        platform::SendMessage(slider->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointOf(value));
        const auto deadline = start + std::chrono::seconds(60);
        while (watch.paintedValue != value && Clock::now() < deadline)
            if (Pump() == 0)
                platform::WaitForMessage(5);
        painted = Milliseconds(watch.paintedAt - start);
        made = Milliseconds(watch.madeAt - start);
        started = Milliseconds(watch.startedAt - start);
        paintBegun = Milliseconds(paintBegunAt - start);
        runs = watch.made.load() - madeBefore;
        platform::SendMessage(slider->m_hWnd, WM_LBUTTONUP, 0, PointOf(value));
        Settle(std::chrono::milliseconds(100));
        return watch.paintedValue == value && app->m_makeover.values.smoothing == value;
    }

    // The yardstick: the make-over stages on the region the last preview worked on.
    double Direct()
    {
        std::vector<CFace*> faces{watch.scale >= 1.0 ? app->m_faces.faces[0] : &app->m_faceData[0]->viewFace};
        ADJUST_PARAM_MAKEOVER record;
        app->CopyLiveMakeover(record);
        const CImageDataInfo& source = *watch.source;
        const auto start = Clock::now();
        CImageDataInfo region(watch.width, watch.height, source.channels, source.bytesPerChannel);
        source.CopyRect(region, 0, 0, watch.x, watch.y, watch.width, watch.height);
        MVQProcessMakeover(region, source, watch.x, watch.y, faces, {&record}, nullptr, nullptr);
        benchmark::DoNotOptimize(region.GetData());
        return Milliseconds(Clock::now() - start);
    }
};

std::unique_ptr<Program> g_program;

Program& TheProgram()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

void SliderPreview(benchmark::State& state, int mode)
{
    Program& program = TheProgram();
    if (!program.problem.empty()) {
        state.SkipWithError(program.problem.c_str());
        return;
    }
    program.Zoom(mode);
    // One press before timing: the preview thread's first run and the region's buffers.
    double painted = 0, made = 0, paintBegun = 0, started = 0;
    int runs = 0, moreRuns = 0;
    if (!program.Click(60, painted, made, paintBegun, started, runs)) {
        state.SkipWithError("the preview was not shown");
        return;
    }
    std::vector<double> ours, direct, ratios, makes, paints, starts;
    int value = 60;
    for (auto _ : state) {
        value = value == 60 ? 40 : 60;
        if (!program.Click(value, painted, made, paintBegun, started, runs)) {
            state.SkipWithError("the preview was not shown");
            return;
        }
        const double yardstick = program.Direct();
        state.SetIterationTime(painted / 1000.0);
        ours.push_back(painted);
        makes.push_back(made);
        paints.push_back(painted - paintBegun);
        starts.push_back(started);
        moreRuns += runs > 1 ? 1 : 0;
        direct.push_back(yardstick);
        ratios.push_back(painted / yardstick);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ours_ms"] = Median(ours);
    state.counters["made_ms"] = Median(makes);
    state.counters["paint_ms"] = Median(paints);
    state.counters["start_ms"] = Median(starts);
    state.counters["direct_ms"] = Median(direct);
    state.counters["twice"] = moreRuns;
    state.counters["cores"] = GetProcessorCount();
    state.counters["region_w"] = program.watch.width;
    state.counters["region_h"] = program.watch.height;
    std::printf("%s: %zu rounds, ours %.1f ms (begun %.1f ms, made %.1f ms, its paint %.1f ms), direct %.1f ms "
                "(medians); median ratio %.3f; %d rounds ran the preview more than once; region %d x %d at "
                "(%d, %d), scale %.3f, %d cores\n",
                mode == CVCTRL::kZoomFit ? "fit" : "1:1", ratios.size(), Median(ours), Median(starts), Median(makes),
                Median(paints), Median(direct), Median(ratios), moreRuns, program.watch.width, program.watch.height,
                program.watch.x, program.watch.y, program.watch.scale, GetProcessorCount());
}

void SliderPreviewFit(benchmark::State& state) { SliderPreview(state, CVCTRL::kZoomFit); }
void SliderPreviewOneToOne(benchmark::State& state) { SliderPreview(state, CVCTRL::kZoomOneToOne); }

void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
}

BENCHMARK(SliderPreviewFit)->Apply(Configure);
BENCHMARK(SliderPreviewOneToOne)->Apply(Configure);

} // namespace

int main(int argc, char** argv)
{
    if (!platform::UseHeadlessBackend())
        return 1;
    // A monitor larger than the view, since top-level windows keep within its work area.
    platform::SetMonitors({{"BENCH", {0, 0, 3840, 2160}, {0, 0, 3840, 2160}, true, 96, ""}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_program.reset();
    benchmark::Shutdown();
    return 0;
}
