// Threads of the program. A thread is created suspended or running; its id and its message
// queue exist as soon as Start returns, before the body runs. Priorities are the five steps
// the program uses (-2 lowest ... 2 highest); raising a priority may need privileges the
// process lacks, in which case the thread keeps the normal priority. Threads are joined by
// their owner; a stuck thread can only be abandoned (there is no safe way to kill one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/thread/event.h"
#include "platform/thread/thread_id.h"

namespace platform {

constexpr int kPriorityLowest = -2;
constexpr int kPriorityBelowNormal = -1;
constexpr int kPriorityNormal = 0;
constexpr int kPriorityAboveNormal = 1;
constexpr int kPriorityHighest = 2;

class Thread {
public:
    using Body = std::function<std::uint32_t()>;

    Thread();
    ~Thread(); // waits for a running body; an abandoned thread is left alone
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body on a new thread (held at its start gate until Resume when suspended).
    // False when the system cannot create a thread, or when this object already has one.
    bool Start(Body body, bool suspended, int priority = kPriorityNormal);
    void Resume();

    bool Started() const;
    ThreadId Id() const;
    // Signaled once the body has returned. A thread never started counts as ended.
    WaitResult Wait(std::int64_t milliseconds);
    bool Ended() const;
    std::uint32_t ExitCode() const;
    // Joins an ended thread and forgets it, so the object can start another.
    void Close();
    // Lets go of a thread that will not end; the body runs on, detached, with exit code -1.
    void Abandon();
    // Lets the thread run on by itself: for an object that is destroyed by its own thread.
    void Detach();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The priority of the calling thread (threads not started here are normal).
int CurrentThreadPriority();

// Test hook: after `after` more creations succeed, the next `count` fail as if the system
// refused them.
void FailThreadCreationsForTesting(int count, int after = 0);

} // namespace platform
