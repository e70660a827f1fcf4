#include "platform/thread/event.h"

#include <chrono>

namespace platform {

Event::Event(bool manualReset, bool initiallySet) : set_(initiallySet), manualReset_(manualReset) {}

void Event::Set()
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        set_ = true;
    }
    if (manualReset_)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> hold(mutex_);
    set_ = false;
}

WaitResult Event::Wait(std::int64_t milliseconds)
{
    std::unique_lock<std::mutex> hold(mutex_);
    if (milliseconds < 0) {
        changed_.wait(hold, [this] { return set_; });
    } else if (!changed_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return set_; })) {
        return WaitResult::Timeout;
    }
    if (!manualReset_)
        set_ = false;
    return WaitResult::Signaled;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return set_;
}

WaitResult WaitForAll(std::span<Event* const> events, std::int64_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
    for (Event* event : events) {
        if (event == nullptr)
            return WaitResult::Failed;
        std::int64_t left = -1;
        if (milliseconds >= 0) {
            left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0)
                left = 0;
        }
        const WaitResult result = event->Wait(left);
        if (result != WaitResult::Signaled)
            return result;
    }
    return WaitResult::Signaled;
}

} // namespace platform
