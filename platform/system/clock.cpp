#include "platform/system/clock.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
std::atomic<ClockSource> g_source{nullptr};
}

std::int64_t MonotonicMilliseconds()
{
    if (ClockSource source = g_source.load(std::memory_order_acquire))
        return source();
    using namespace std::chrono;
    static const steady_clock::time_point origin = steady_clock::now();
    return duration_cast<milliseconds>(steady_clock::now() - origin).count();
}

ClockSource SetClockForTesting(ClockSource source) { return g_source.exchange(source); }

} // namespace platform
