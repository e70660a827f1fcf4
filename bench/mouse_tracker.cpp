// The cost of recording a pointer position: the tracker's locked append on its own, and one
// move going the whole way from the source through the hook thread's queue and pump into
// the tracker. The hook must never hold the desktop's input back.
#include <benchmark/benchmark.h>

#include "foundation/mouse_tracker.h"
#include "platform/thread/message_queue.h"
#include "platform/window/mouse_hook.h"

namespace {

void AddPoint(benchmark::State& state)
{
    GS_INPUT::MouseTracker tracker;
    std::int32_t x = 0;
    for (auto _ : state) {
        tracker.AddPoint(POINT{x++, 7});
        if (tracker.count == 1u << 16) {
            std::vector<POINT> taken;
            tracker.TakePoints(taken);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AddPoint);

void MoveThroughTheHook(benchmark::State& state)
{
    GS_INPUT::MouseTracker tracker;
    const platform::MouseHookId hook = platform::InstallMouseHook(GS_INPUT::MouseTracker::LowLevelMouseProc, &tracker);
    std::int32_t x = 0;
    platform::Message message;
    for (auto _ : state) {
        platform::InjectMouseEvent(platform::MouseHookEvent::Move, POINT{x++, 7});
        platform::PeekMessage(message, 0, 0, true);
        platform::DispatchMouseHookMessage(message);
        if (tracker.count == 1u << 16) {
            std::vector<POINT> taken;
            tracker.TakePoints(taken);
        }
    }
    platform::RemoveMouseHook(hook);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MoveThroughTheHook);

} // namespace

BENCHMARK_MAIN();
