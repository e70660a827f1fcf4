#include "platform/thread/message_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Message> messages;
    bool quit = false;
    int quitCode = 0;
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

} // namespace

void CreateMessageQueue(ThreadId thread)
{
    Registry& r = Queues();
    std::lock_guard<std::mutex> hold(r.mutex);
    r.queues.try_emplace(thread, std::make_shared<Queue>());
}

void DestroyMessageQueue(ThreadId thread)
{
    Registry& r = Queues();
    std::lock_guard<std::mutex> hold(r.mutex);
    r.queues.erase(thread);
}

bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto q = FindQueue(thread);
    if (!q)
        return false;
    {
        std::lock_guard<std::mutex> hold(q->mutex);
        q->messages.push_back(Message{0, message, wParam, lParam});
    }
    q->arrived.notify_all();
    return true;
}

bool PeekMessage(Message& out, std::uint32_t first, std::uint32_t last, bool remove)
{
    auto q = OwnQueue();
    std::lock_guard<std::mutex> hold(q->mutex);
    for (auto it = q->messages.begin(); it != q->messages.end(); ++it) {
        if (InRange(*it, first, last)) {
            out = *it;
            if (remove)
                q->messages.erase(it);
            return true;
        }
    }
    if (q->quit && InRange(Message{0, kQuitMessage, 0, 0}, first, last)) {
        out = Message{0, kQuitMessage, static_cast<std::uintptr_t>(q->quitCode), 0};
        if (remove)
            q->quit = false;
        return true;
    }
    return false;
}

bool GetMessage(Message& out, std::uint32_t first, std::uint32_t last)
{
    auto q = OwnQueue();
    std::unique_lock<std::mutex> hold(q->mutex);
    for (;;) {
        for (auto it = q->messages.begin(); it != q->messages.end(); ++it) {
            if (InRange(*it, first, last)) {
                out = *it;
                q->messages.erase(it);
                return true;
            }
        }
        if (q->quit) {
            q->quit = false;
            out = Message{0, kQuitMessage, static_cast<std::uintptr_t>(q->quitCode), 0};
            return false;
        }
        q->arrived.wait(hold);
    }
}

bool WaitForMessage(std::int64_t milliseconds)
{
    auto q = OwnQueue();
    std::unique_lock<std::mutex> hold(q->mutex);
    auto ready = [&] { return !q->messages.empty() || q->quit; };
    if (milliseconds < 0) {
        q->arrived.wait(hold, ready);
        return true;
    }
    return q->arrived.wait_for(hold, std::chrono::milliseconds(milliseconds), ready);
}

void PostQuitMessage(int exitCode)
{
    auto q = OwnQueue();
    {
        std::lock_guard<std::mutex> hold(q->mutex);
        q->quit = true;
        q->quitCode = exitCode;
    }
    q->arrived.notify_all();
}

} // namespace platform
