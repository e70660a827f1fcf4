#include "platform/thread/thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/crash/crash_signals.h"
#include "platform/thread/message_queue.h"

namespace platform {
namespace {

std::atomic<int> g_failCreations{0};
std::atomic<int> g_spareCreations{0};
thread_local int t_priority = kPriorityNormal;

int NiceStep(int priority)
{
    switch (priority) {
    case kPriorityLowest: return 10;
    case kPriorityBelowNormal: return 5;
    case kPriorityAboveNormal: return -5;
    case kPriorityHighest: return -10;
    default: return 0;
    }
}

void ApplyPriority(int priority)
{
    static const int baseNice = getpriority(PRIO_PROCESS, 0);
    const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    // Raising may be refused without privileges: the thread then stays at the base priority.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), baseNice + NiceStep(priority)) == 0)
        t_priority = priority;
}

} // namespace

struct Thread::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    bool ended = false;
    bool abandoned = false;
    std::uint32_t exitCode = 0;
    ThreadId id = 0;
    std::thread thread;
};

Thread::Thread() = default;

Thread::~Thread()
{
    if (!state_)
        return;
    if (CurrentThreadId() == state_->id) {
        Detach();
        return;
    }
    Resume(); // a suspended thread must be allowed to finish
    Wait(-1);
    Close();
}

bool Thread::Start(Body body, bool suspended, int priority)
{
    if (state_)
        return false;
    if (g_failCreations.load() > 0) {
        if (g_spareCreations.load() > 0 && g_spareCreations.fetch_sub(1) > 0) {
            // still among the creations let through before the failures begin
        } else if (g_failCreations.fetch_sub(1) > 0) {
            return false;
        }
    }

    auto state = std::make_shared<State>();
    state->id = AllocateThreadId();
    state->resumed = !suspended;
    CreateMessageQueue(state->id);
    try {
        state->thread = std::thread([state, body = std::move(body), priority]() mutable {
            AdoptThreadId(state->id);
            PrepareThreadForCrashes(); // so that even a stack overflow reaches the crash handler
            {
                std::unique_lock<std::mutex> hold(state->mutex);
                state->changed.wait(hold, [&] { return state->resumed; });
            }
            if (priority != kPriorityNormal)
                ApplyPriority(priority);
            const std::uint32_t code = body ? body() : 0;
            body = nullptr; // release what the body holds before the owner sees it ended
            ReleaseThreadCrashStack();
            DestroyMessageQueue(state->id);
            {
                std::lock_guard<std::mutex> hold(state->mutex);
                if (!state->abandoned)
                    state->exitCode = code;
                state->ended = true;
            }
            state->changed.notify_all();
        });
    } catch (const std::system_error&) {
        DestroyMessageQueue(state->id);
        return false;
    }
    state_ = std::move(state);
    return true;
}

void Thread::Resume()
{
    if (!state_)
        return;
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        state_->resumed = true;
    }
    state_->changed.notify_all();
}

bool Thread::Started() const { return state_ != nullptr; }

ThreadId Thread::Id() const { return state_ ? state_->id : 0; }

WaitResult Thread::Wait(std::int64_t milliseconds)
{
    if (!state_)
        return WaitResult::Signaled;
    std::unique_lock<std::mutex> hold(state_->mutex);
    auto ended = [this] { return state_->ended; };
    if (milliseconds < 0) {
        state_->changed.wait(hold, ended);
        return WaitResult::Signaled;
    }
    return state_->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), ended) ? WaitResult::Signaled
                                                                                          : WaitResult::Timeout;
}

bool Thread::Ended() const
{
    if (!state_)
        return true;
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->ended;
}

std::uint32_t Thread::ExitCode() const
{
    if (!state_)
        return 0;
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->exitCode;
}

void Thread::Close()
{
    if (!state_)
        return;
    if (state_->thread.joinable()) {
        if (Ended())
            state_->thread.join();
        else
            return; // still running: Close only forgets ended threads
    }
    state_.reset();
}

void Thread::Abandon()
{
    if (!state_)
        return;
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        state_->abandoned = true;
        state_->exitCode = static_cast<std::uint32_t>(-1);
    }
    DestroyMessageQueue(state_->id);
    Detach();
}

void Thread::Detach()
{
    if (!state_)
        return;
    Resume();
    if (state_->thread.joinable())
        state_->thread.detach();
    state_.reset();
}

int CurrentThreadPriority() { return t_priority; }

void FailThreadCreationsForTesting(int count, int after)
{
    g_spareCreations.store(after);
    g_failCreations.store(count);
}

} // namespace platform
