// What tests (and programs without a display) use to drive windows: the headless backend
// is chosen with UseHeadlessBackend (backend.h), monitors are set with SetMonitors
// (monitor.h), input is handed in through input.h, and pixels are read back with
// ReadBackBufferPixel (window_buffer.h). This runs the calling thread's queue.
#pragma once

namespace platform {

// Takes and dispatches the calling thread's messages until none is ready (a timer not yet
// due, or a paused repaint, waits); returns how many ran. A quit message is left queued.
int DispatchPendingMessages();

} // namespace platform
