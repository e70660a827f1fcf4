// Events: the wake-up objects every thread of the program waits on. A manual-reset event
// stays set until it is reset, so every waiter passes; an auto-reset event lets one waiter
// through and resets itself. Waits take milliseconds; a negative time-out waits without limit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

namespace platform {

enum class WaitResult { Signaled, Timeout, Failed };

class Event {
public:
    explicit Event(bool manualReset = true, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    WaitResult Wait(std::int64_t milliseconds);
    // The state at this instant, without waiting and without consuming an auto-reset event.
    bool IsSet() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
    const bool manualReset_;
};

// Waits until every event has been set (each auto-reset event is consumed once). The
// time-out covers the whole wait.
WaitResult WaitForAll(std::span<Event* const> events, std::int64_t milliseconds);

} // namespace platform
