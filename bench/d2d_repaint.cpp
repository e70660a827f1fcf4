// The cost of repainting a drawn framework window of 1920 × 1080: a 100 × 100 update
// rectangle against the whole window, in the same run. A partial repaint is clipped to its
// rectangle, so it should cost a small part of a full one (target: at most a tenth).
#include <benchmark/benchmark.h>

#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "uiframework/d2d_base_wnd.h"

namespace {

class FullHdWnd : public CVCTRL::CD2DBaseWnd {};

FullHdWnd& Window()
{
    static FullHdWnd* window = [] {
        platform::UseHeadlessBackend();
        platform::SetMonitors({{"BENCH", {0, 0, 2560, 1440}, {0, 0, 2560, 1440}, true, 96, ""}});
        auto* w = new FullHdWnd; // lives until the process ends
        w->CreateWnd(WS_VISIBLE, {0, 0, 1920, 1080}, "bench", 0, 0);
        CVCTRL::RedrawWnd(w->m_hWnd, true, nullptr, false);
        return w;
    }();
    return *window;
}

void Repaint(benchmark::State& state, const RECT* area)
{
    FullHdWnd& w = Window();
    for (auto _ : state) {
        platform::InvalidateRect(w.m_hWnd, area, false);
        w.OnRender();
    }
    state.SetItemsProcessed(state.iterations());
}

void PartialRepaint(benchmark::State& state)
{
    const RECT area{910, 490, 1010, 590};
    Repaint(state, &area);
}
BENCHMARK(PartialRepaint)->Unit(benchmark::kMicrosecond);

void FullRepaint(benchmark::State& state) { Repaint(state, nullptr); }
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
