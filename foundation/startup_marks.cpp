#include "foundation/startup_marks.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<std::int64_t> g_marks[static_cast<int>(StartupMark::Count)];

} // namespace

void SetStartupMark(StartupMark mark)
{
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::int64_t unset = 0;
    g_marks[static_cast<int>(mark)].compare_exchange_strong(unset, now);
}

std::int64_t StartupMarkTime(StartupMark mark)
{
    return g_marks[static_cast<int>(mark)].load();
}
