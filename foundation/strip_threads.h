// The threads the tile runner runs its strips on. Starting a thread costs far more than a
// strip of a small image takes, so finished strip threads wait, idle, for the next run
// instead of ending. A strip always runs on a thread of its own at the priority asked for:
// an idle thread of that priority when there is one, otherwise a new one.
#pragma once

#include <functional>

#include "platform/thread/event.h"

namespace strip_threads {

// Runs `work` on a thread of `priority`; once `work` has returned and the thread is idle
// again, `done` is set. False when no thread was idle and none could be started (then
// nothing runs and `done` is not set).
bool Start(int priority, std::function<void()> work, platform::Event& done);

// Ends and joins every idle thread (the pool is empty afterwards until the next start).
void ReleaseIdle();

} // namespace strip_threads
