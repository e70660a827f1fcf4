#include "foundation/mouse_tracker.h"

#include <algorithm>

#include "platform/system/clock.h"
#include "platform/thread/message_queue.h"

namespace GS_INPUT {
namespace {

constexpr std::size_t kGrowth = 1024;

bool SamePoint(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

} // namespace

MouseTracker::~MouseTracker() { stopAndWait(); }

std::uint32_t MouseTracker::run(void*)
{
    while (quit.wait(1) == 1) {
        if (start.wait(0) != 0)
            continue;
        const platform::MouseHookId hook = platform::InstallMouseHook(LowLevelMouseProc, this);
        while (stop.wait(0) != 0 && quit.wait(0) != 0) {
            platform::Message message;
            if (platform::PeekMessage(message, 0, 0, true)) {
                platform::DispatchMouseHookMessage(message);
                continue;
            }
            POINT last;
            {
                life_lock hold(lock);
                last = lastPoint;
            }
            AddPoint(last); // a repeat: records nothing unless the last position was taken with timing
            platform::WaitForMessage(1);
        }
        platform::RemoveMouseHook(hook);
    }
    return 0;
}

void MouseTracker::AddPoint(POINT point)
{
    life_lock hold(lock);
    const bool repeat = timing ? count > 0 && SamePoint(points[count - 1], point) : SamePoint(lastPoint, point);
    if (repeat)
        return;
    if (count == points.size()) {
        points.resize(points.size() + kGrowth);
        times.resize(points.size());
    }
    if (timing) {
        const std::int64_t now = platform::MonotonicMilliseconds();
        if (count > 0)
            times[count - 1] = static_cast<std::int32_t>(std::clamp<std::int64_t>(now - lastTime, 0, INT32_MAX));
        times[count] = 0;
        lastTime = now;
    }
    points[count++] = point;
    lastPoint = point;
    newPoints = true;
}

bool MouseTracker::Attach()
{
    start.reset();
    stop.reset();
    if (!Start(this, GS_THREAD::THREAD_PRIORITY_HIGHEST))
        return false;
    go.set();
    return true;
}

void MouseTracker::Press(POINT point, bool withTiming)
{
    {
        life_lock hold(lock);
        lastPoint = POINT{kNoPosition, kNoPosition};
        lastTime = 0;
        timing = withTiming;
        newPoints = false;
        count = 0;
    }
    AddPoint(point);
    stop.reset();
    start.set();
}

bool MouseTracker::TakePoints(std::vector<POINT>& out, std::vector<std::int32_t>* outTimes)
{
    life_lock hold(lock);
    out.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count));
    if (outTimes)
        outTimes->assign(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(count));
    const bool any = count > 0;
    count = 0;
    newPoints = false;
    return any;
}

void MouseTracker::Detach() { stopAndWait(); }

void MouseTracker::LowLevelMouseProc(int code, platform::MouseHookEvent event, POINT screen, void* context)
{
    auto* tracker = static_cast<MouseTracker*>(context);
    if (event == platform::MouseHookEvent::Move && code >= 0) {
        tracker->AddPoint(screen);
    } else if (event == platform::MouseHookEvent::LeftButtonUp) {
        tracker->start.reset();
        tracker->stop.set();
    }
}

} // namespace GS_INPUT
