// Wall-clock time for timings: a monotonic millisecond count that never goes backwards and
// is unaffected by changes of the system time or by how busy the processors are.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point (the first call in the process).
std::int64_t MonotonicMilliseconds();

// Test hook: replaces the clock (nullptr restores the real one); returns the previous hook.
using ClockSource = std::int64_t (*)();
ClockSource SetClockForTesting(ClockSource source);

} // namespace platform
