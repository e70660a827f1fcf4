// The threads the tile runner runs its strips on. Starting a thread costs far more than a
// strip of a small image takes, so finished strip threads wait, idle, for the next run
// instead of ending. A strip always runs on a thread of its own at the priority asked for:
// an idle thread of that priority when there is one, otherwise a new one.
#pragma once

#include <functional>


namespace strip_threads {

// Runs `work` on a thread of `priority`, then, with the thread idle again, `finished`; both
// are destroyed only after `finished` has returned, so what they hold (the event a caller
// waits on, say) outlives every touch of it. False when no thread was idle and none could be
// started (then nothing runs).
bool Start(int priority, std::function<void()> work, std::function<void()> finished);

// Ends and joins every idle thread (the pool is empty afterwards until the next start).
void ReleaseIdle();

} // namespace strip_threads
