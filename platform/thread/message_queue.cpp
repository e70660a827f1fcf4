#include "platform/thread/message_queue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/system/clock.h"
#include "platform/thread/queue_internal.h"

namespace platform {
namespace {

using queue_internal::InputMessage;

struct Queue;

struct SentCall {
    std::function<std::intptr_t()> call;
    std::intptr_t result = 0;
    bool done = false;
    std::shared_ptr<Queue> replyTo;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::uint64_t changes = 0; // counts every arrival, so a waiter never misses one
    std::deque<Message> messages;
    std::deque<InputMessage> input;
    std::deque<std::shared_ptr<SentCall>> sent;
    bool quit = false;
    int quitCode = 0;

    // Callers hold the mutex.
    void Arrived()
    {
        ++changes;
        arrived.notify_all();
    }
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<ThreadId, std::shared_ptr<Queue>> queues;
};

Registry& Queues()
{
    static Registry* registry = new Registry; // lives until the process ends
    return *registry;
}

queue_internal::WindowHooks g_hooks;

std::shared_ptr<Queue> FindQueue(ThreadId thread)
{
    Registry& r = Queues();
    std::lock_guard<std::mutex> hold(r.mutex);
    auto it = r.queues.find(thread);
    return it == r.queues.end() ? nullptr : it->second;
}

// Foreign threads (the main thread, threads of libraries) drop their queue when they end.
struct ForeignQueueOwner {
    ThreadId id = 0;
    ~ForeignQueueOwner()
    {
        if (id != 0)
            DestroyMessageQueue(id);
    }
};
thread_local ForeignQueueOwner t_foreignQueue;

std::shared_ptr<Queue> OwnQueue()
{
    const ThreadId self = CurrentThreadId();
    if (auto q = FindQueue(self))
        return q;
    CreateMessageQueue(self);
    t_foreignQueue.id = self;
    return FindQueue(self);
}

bool InRange(const Message& m, std::uint32_t first, std::uint32_t last)
{
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

bool Matches(const Message& m, std::uintptr_t window, std::uint32_t first, std::uint32_t last)
{
    return (window == 0 || m.window == window) && InRange(m, first, last);
}

void Complete(SentCall& call, std::intptr_t result)
{
    std::lock_guard<std::mutex> hold(call.replyTo->mutex);
    call.result = result;
    call.done = true;
    call.replyTo->Arrived();
}

// Runs every call other threads sent to this one.
void RunSentCalls(Queue& q)
{
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard<std::mutex> hold(q.mutex);
            if (q.sent.empty())
                return;
            call = std::move(q.sent.front());
            q.sent.pop_front();
        }
        Complete(*call, call->call());
    }
}

bool Alive(std::uintptr_t window) { return window == 0 || !g_hooks.windowAlive || g_hooks.windowAlive(window); }

// One look at the queue in retrieval order: sent calls (run, never returned), posted
// messages, input, the quit message, then paint and timer messages made on demand.
bool PeekOnce(Queue& q, Message& out, std::uintptr_t window, std::uint32_t first, std::uint32_t last, bool remove,
              std::int64_t& wakeAt)
{
    RunSentCalls(q);
    InputMessage taken;
    bool inputTaken = false;
    for (;;) {
        bool found = false;
        {
            std::lock_guard<std::mutex> hold(q.mutex);
            for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
                if (Matches(*it, window, first, last)) {
                    out = *it;
                    if (remove)
                        q.messages.erase(it);
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            break;
        // One queued for a window destroyed before dispatch is dropped (looked at without the
        // queue's lock: the window layer's lock comes first).
        if (!remove || Alive(out.window))
            return true;
    }
    {
        std::unique_lock<std::mutex> hold(q.mutex);
        for (auto it = q.input.begin(); it != q.input.end(); ++it) {
            if (!Matches(it->message, window, first, last))
                continue;
            out = it->message;
            if (remove) {
                taken = *it;
                inputTaken = true;
                q.input.erase(it);
            }
            break;
        }
        if (!inputTaken && !remove) {
            for (const InputMessage& i : q.input)
                if (Matches(i.message, window, first, last)) {
                    out = i.message;
                    return true;
                }
        }
        if (!inputTaken && window == 0 && q.quit && InRange(Message{0, kQuitMessage, 0, 0}, first, last)) {
            out = Message{0, kQuitMessage, static_cast<std::uintptr_t>(q.quitCode), 0};
            if (remove)
                q.quit = false;
            return true;
        }
    }
    if (inputTaken) {
        if (g_hooks.inputTaken)
            g_hooks.inputTaken(taken);
        return true;
    }
    return g_hooks.synthesize && g_hooks.synthesize(out, window, first, last, remove, wakeAt);
}

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Waits until something arrives after `seen` or the wake time passes.
void WaitForChange(Queue& q, std::uint64_t seen, std::int64_t wakeAt)
{
    std::unique_lock<std::mutex> hold(q.mutex);
    auto changed = [&] { return q.changes != seen; };
    if (wakeAt == kNever) {
        q.arrived.wait(hold, changed);
        return;
    }
    const std::int64_t wait = std::max<std::int64_t>(0, wakeAt - MonotonicMilliseconds());
    q.arrived.wait_for(hold, std::chrono::milliseconds(wait), changed);
}

std::uint64_t Changes(Queue& q)
{
    std::lock_guard<std::mutex> hold(q.mutex);
    return q.changes;
}

} // namespace

void CreateMessageQueue(ThreadId thread)
{
    Registry& r = Queues();
    std::lock_guard<std::mutex> hold(r.mutex);
    r.queues.try_emplace(thread, std::make_shared<Queue>());
}

void DestroyMessageQueue(ThreadId thread)
{
    std::shared_ptr<Queue> q;
    {
        Registry& r = Queues();
        std::lock_guard<std::mutex> hold(r.mutex);
        auto it = r.queues.find(thread);
        if (it == r.queues.end())
            return;
        q = it->second;
        r.queues.erase(it);
    }
    // Threads still waiting for a sent call get their answer: 0.
    std::deque<std::shared_ptr<SentCall>> pending;
    {
        std::lock_guard<std::mutex> hold(q->mutex);
        pending.swap(q->sent);
    }
    for (auto& call : pending)
        Complete(*call, 0);
}

bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return queue_internal::PostWindowMessage(thread, Message{0, message, wParam, lParam});
}

bool PeekMessage(Message& out, std::uint32_t first, std::uint32_t last, bool remove)
{
    return queue_internal::Peek(out, 0, first, last, remove);
}

bool GetMessage(Message& out, std::uint32_t first, std::uint32_t last)
{
    auto q = OwnQueue();
    for (;;) {
        const std::uint64_t seen = Changes(*q);
        std::int64_t wakeAt = kNever;
        if (PeekOnce(*q, out, 0, first, last, true, wakeAt))
            return out.message != kQuitMessage;
        WaitForChange(*q, seen, wakeAt);
    }
}

bool WaitForMessage(std::int64_t milliseconds)
{
    auto q = OwnQueue();
    const std::int64_t deadline = milliseconds < 0 ? kNever : MonotonicMilliseconds() + milliseconds;
    for (;;) {
        const std::uint64_t seen = Changes(*q);
        std::int64_t wakeAt = deadline;
        Message m;
        if (PeekOnce(*q, m, 0, 0, 0, false, wakeAt))
            return true;
        if (deadline != kNever && MonotonicMilliseconds() >= deadline)
            return false;
        WaitForChange(*q, seen, std::min(wakeAt, deadline));
    }
}

void PostQuitMessage(int exitCode)
{
    auto q = OwnQueue();
    std::lock_guard<std::mutex> hold(q->mutex);
    q->quit = true;
    q->quitCode = exitCode;
    q->Arrived();
}

namespace queue_internal {

void SetWindowHooks(const WindowHooks& hooks) { g_hooks = hooks; }

void EnsureOwnQueue() { OwnQueue(); }

bool PostWindowMessage(ThreadId thread, const Message& message)
{
    auto q = FindQueue(thread);
    if (!q)
        return false;
    std::lock_guard<std::mutex> hold(q->mutex);
    q->messages.push_back(message);
    q->Arrived();
    return true;
}

bool PostInput(ThreadId thread, const InputMessage& input)
{
    constexpr std::uint32_t kMouseMove = 0x0200;
    auto q = FindQueue(thread);
    if (!q)
        return false;
    std::lock_guard<std::mutex> hold(q->mutex);
    if (input.message.message == kMouseMove && !q->input.empty() && q->input.back().message.message == kMouseMove &&
        q->input.back().message.window == input.message.window)
        q->input.back() = input;
    else
        q->input.push_back(input);
    q->Arrived();
    return true;
}

bool SendToThread(ThreadId thread, std::function<std::intptr_t()> call, std::intptr_t& result)
{
    result = 0;
    auto target = FindQueue(thread);
    if (!target)
        return false;
    auto own = OwnQueue();
    auto sent = std::make_shared<SentCall>();
    sent->call = std::move(call);
    sent->replyTo = own;
    {
        std::lock_guard<std::mutex> hold(target->mutex);
        target->sent.push_back(sent);
        target->Arrived();
    }
    target.reset();
    for (;;) {
        RunSentCalls(*own); // a call back to this thread runs while it waits
        std::unique_lock<std::mutex> hold(own->mutex);
        if (sent->done) {
            result = sent->result;
            return true;
        }
        if (!own->sent.empty())
            continue;
        if (!FindQueue(thread) && !sent->done) {
            // The thread ended: its queue answered every call it still held.
            own->arrived.wait_for(hold, std::chrono::milliseconds(1));
            if (!sent->done)
                return false;
            continue;
        }
        const std::uint64_t seen = own->changes;
        own->arrived.wait(hold, [&] { return own->changes != seen; });
    }
}

bool Peek(Message& out, std::uintptr_t window, std::uint32_t first, std::uint32_t last, bool remove)
{
    auto q = OwnQueue();
    std::int64_t wakeAt = kNever;
    return PeekOnce(*q, out, window, first, last, remove, wakeAt);
}

void DropWindowMessages(ThreadId thread, std::uintptr_t window)
{
    auto q = FindQueue(thread);
    if (!q)
        return;
    std::lock_guard<std::mutex> hold(q->mutex);
    std::erase_if(q->messages, [&](const Message& m) { return m.window == window; });
    std::erase_if(q->input, [&](const InputMessage& i) { return i.message.window == window; });
}

std::size_t SentWaiting(ThreadId thread)
{
    auto q = FindQueue(thread);
    if (!q)
        return 0;
    std::lock_guard<std::mutex> hold(q->mutex);
    return q->sent.size();
}

void Wake(ThreadId thread)
{
    if (auto q = FindQueue(thread)) {
        std::lock_guard<std::mutex> hold(q->mutex);
        q->Arrived();
    }
}

} // namespace queue_internal

} // namespace platform
