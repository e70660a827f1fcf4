#include "platform/thread/thread_id.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<ThreadId> g_nextId{1};
thread_local ThreadId t_currentId = 0;

} // namespace

ThreadId AllocateThreadId()
{
    ThreadId id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    if (id == 0) // wrapped after four billion threads: skip the reserved value
        id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

void AdoptThreadId(ThreadId id) { t_currentId = id; }

ThreadId CurrentThreadId()
{
    if (t_currentId == 0)
        t_currentId = AllocateThreadId();
    return t_currentId;
}

} // namespace platform
