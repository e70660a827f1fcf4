// Inside the platform layer only: what the window layer adds to a thread's message queue.
// Besides posted messages a queue holds input (pointer and key messages with the key state
// they were made with), calls sent from other threads, and asks the window layer for the
// messages it makes on demand (paint and timer) when nothing else waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/thread/message_queue.h"

namespace platform::queue_internal {

// Keys and buttons held down when an input message was made: one bit per virtual key.
struct KeySnapshot {
    std::uint64_t bits[4] = {};
    bool Down(std::uint32_t key) const { return key < 256 && (bits[key / 64] >> (key % 64)) & 1u; }
    void Set(std::uint32_t key, bool down)
    {
        if (key >= 256)
            return;
        const std::uint64_t mask = std::uint64_t{1} << (key % 64);
        bits[key / 64] = down ? (bits[key / 64] | mask) : (bits[key / 64] & ~mask);
    }
};

struct InputMessage {
    Message message;
    KeySnapshot keys;
    std::int64_t time = 0;
};

// What the window layer lends the queue. Every hook runs on the queue's own thread, without
// any queue lock held.
struct WindowHooks {
    // A paint or timer message for the window filter (0: any) in [first, last]; with remove the
    // message counts as taken. `wakeAt` is lowered to the monotonic time at which a message
    // that is not ready yet (a timer, a paused repaint) will be.
    bool (*synthesize)(Message& out, std::uintptr_t window, std::uint32_t first, std::uint32_t last, bool remove,
                       std::int64_t& wakeAt) = nullptr;
    // An input message was taken: the thread's key state becomes the message's.
    void (*inputTaken)(const InputMessage& input) = nullptr;
    // False for a window that has gone: messages queued for it are dropped.
    bool (*windowAlive)(std::uintptr_t window) = nullptr;
};
void SetWindowHooks(const WindowHooks& hooks);

// Gives the calling thread its queue now (a thread that makes a window needs one at once).
void EnsureOwnQueue();
// False when the thread has no queue.
bool PostWindowMessage(ThreadId thread, const Message& message);
// A pointer move right after another for the same window replaces it.
bool PostInput(ThreadId thread, const InputMessage& input);
// Runs the call on the thread at its next peek, get or wait, before its posted messages,
// while the caller waits (and meanwhile runs calls sent to it). False, with result 0, when
// the thread has no queue or ends before running the call.
bool SendToThread(ThreadId thread, std::function<std::intptr_t()> call, std::intptr_t& result);
// The window-filtered peek (window 0: every message of the thread).
bool Peek(Message& out, std::uintptr_t window, std::uint32_t first, std::uint32_t last, bool remove);
// Drops every posted and input message queued for the window.
void DropWindowMessages(ThreadId thread, std::uintptr_t window);
// How many sent calls wait for the thread (tests watch this to order their threads).
std::size_t SentWaiting(ThreadId thread);
// Wakes a thread waiting for messages, so that it looks for paint and timer messages again.
void Wake(ThreadId thread);

} // namespace platform::queue_internal
