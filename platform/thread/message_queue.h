// Per-thread message queues. Every thread started through platform::Thread has its queue
// from the moment the thread object exists, so posting right after a start never fails; any
// other thread gets one the first time it peeks or waits for a message. Queues are private to
// the process and addressed by the 32-bit thread id.
#pragma once

#include <cstdint>

#include "platform/thread/thread_id.h"

namespace platform {

struct Message {
    std::uintptr_t window = 0; // 0 for a thread message
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

constexpr std::uint32_t kQuitMessage = 0x0012;
constexpr std::uint32_t kUserMessage = 0x0400;

// False when the thread has no queue (it never existed, or it has ended).
bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// Looks at the calling thread's queue for the first message in [first, last] (both 0: any
// message). With remove, the message is taken out. False when there is none.
bool PeekMessage(Message& out, std::uint32_t first, std::uint32_t last, bool remove);

// Waits for the next message of the calling thread in [first, last] and removes it. Returns
// false when it is the quit message (its exit code is in wParam). While it waits it runs the
// calls other threads send to the thread's windows; the paint and timer messages of those
// windows come when nothing else waits (platform/window/window.h).
bool GetMessage(Message& out, std::uint32_t first = 0, std::uint32_t last = 0);

// Waits up to the time-out (negative: no limit) until the calling thread's queue has a message
// (a paint or timer message that is due counts), running sent calls meanwhile.
bool WaitForMessage(std::int64_t milliseconds);

void PostQuitMessage(int exitCode);

// Used by platform::Thread: makes the queue of a thread that is about to start, and drops the
// queue of a thread that has ended.
void CreateMessageQueue(ThreadId thread);
void DestroyMessageQueue(ThreadId thread);

} // namespace platform
