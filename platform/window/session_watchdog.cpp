#include "platform/window/session_watchdog.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/window/backend.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Saves {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool abandoned = false;
    Clock::time_point lastEnded{};
};

// Never destroyed: the watchdog may still wait on it while the process runs its exit.
Saves& TheSaves()
{
    static auto* saves = new Saves;
    return *saves;
}

std::atomic<std::int64_t> g_graceMilliseconds{kDisplayLossGraceSeconds * 1000};

} // namespace

SaveInProgress::SaveInProgress()
{
    Saves& saves = TheSaves();
    std::lock_guard<std::mutex> hold(saves.mutex);
    ++saves.running;
}

SaveInProgress::~SaveInProgress()
{
    Saves& saves = TheSaves();
    {
        std::lock_guard<std::mutex> hold(saves.mutex);
        --saves.running;
        saves.lastEnded = Clock::now();
    }
    saves.changed.notify_all();
}

void SetSessionEndGraceForTesting(std::chrono::milliseconds grace) { g_graceMilliseconds.store(grace.count()); }

namespace window_internal {

void StartSessionWatchdog(const std::string& reason)
{
    const auto grace = std::chrono::milliseconds(g_graceMilliseconds.load());
    std::thread([reason, grace] {
        Saves& saves = TheSaves();
        const Clock::time_point start = Clock::now();
        std::unique_lock<std::mutex> hold(saves.mutex);
        for (;;) {
            saves.changed.wait(hold, [&] { return saves.running == 0 || saves.abandoned; });
            const Clock::time_point deadline = std::max(start, saves.lastEnded) + grace;
            if (Clock::now() >= deadline)
                break;
            // Woken early when a save ends: its end moves the deadline.
            saves.changed.wait_until(hold, deadline);
        }
        // The lock stays held: no save begins from here on.
        const std::string said = reason + " and the program did not end in time\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said.data(), said.size());
        _exit(kDisplayLostForcedExitCode);
    }).detach();
}

void StopWaitingForSaves()
{
    Saves& saves = TheSaves();
    {
        std::lock_guard<std::mutex> hold(saves.mutex);
        saves.abandoned = true;
    }
    saves.changed.notify_all();
}

} // namespace window_internal
} // namespace platform
