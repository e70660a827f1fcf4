// Recording the pointer's path while the left button is held: a hook thread at the highest
// priority receives every pointer move through a low-level mouse hook, so the brush gets
// every position even while its window is busy painting.
//
// The owner's protocol (the brush tool): Attach when the tool is attached; Press at each
// press of the button; TakePoints whenever it wants the positions recorded since; Detach at
// the end. Tracking ends by itself when the left button is released (start is reset, stop
// set). The hook thread and the owner's threads meet only under `lock`.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/locks.h"
#include "foundation/thread_base.h"
#include "platform/system/point.h"
#include "platform/window/mouse_hook.h"

namespace GS_INPUT {

class MouseTracker : public GS_THREAD::win32_thread {
public:
    static constexpr std::int32_t kNoPosition = std::numeric_limits<std::int32_t>::min();

    MouseTracker() = default;
    ~MouseTracker() override;

    // The hook loop: polls quit every millisecond; while start is set and stop is not, keeps
    // the hook installed and pumps its messages.
    std::uint32_t run(void* parameter) override;

    // Appends the position unless it repeats the last one (with timing: the last position not
    // yet taken). With timing, the previous position's entry becomes the milliseconds since
    // it was added and the new one's entry 0.
    void AddPoint(POINT point);

    // Starts the hook thread; false when it cannot be started.
    bool Attach();
    // Begins a stroke at the press position: forgets what was recorded, records the press,
    // and lets the hook thread track until the button's release.
    void Press(POINT point, bool withTiming);
    // Copies out the positions (and with timing their time entries) recorded since the last
    // take and forgets them; false when there were none.
    bool TakePoints(std::vector<POINT>& out, std::vector<std::int32_t>* outTimes = nullptr);
    void Detach();

    // The hook procedure: moves are recorded, a left-button release ends tracking.
    static void LowLevelMouseProc(int code, platform::MouseHookEvent event, POINT screen, void* context);

    win32_lock lock;
    std::vector<POINT> points;       // storage grows by 1024 positions
    std::uint64_t count = 0;         // positions not yet taken
    bool newPoints = false;
    POINT lastPoint{kNoPosition, kNoPosition};
    bool timing = false;
    std::vector<std::int32_t> times; // as long as points
    std::int64_t lastTime = 0;       // monotonic milliseconds when the last position came
    win32_signal start;              // set by the owner to track; reset at the release
    win32_signal stop;               // set at the release
};

} // namespace GS_INPUT
