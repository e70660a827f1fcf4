// The class library's message loop: each message taken from the calling thread's queue is
// offered to PreTranslateMessage of its target window's object and then of each ancestor's
// (up to the top-level window) before it is dispatched.
#pragma once

#include "platform/thread/message_queue.h"

namespace platform::appkit {

// True when an object on the target's chain consumed the message, or when it was a key that
// opened a menu bar's pop-up menu (menu_bar.h).
bool PreTranslateInput(Message& message);
// Takes, pre-translates and dispatches the thread's messages until none is ready; returns
// how many were taken. A quit message is left queued.
int PumpPendingMessages();

} // namespace platform::appkit
