// The progress bar on the main window's taskbar button, for long work such as a batch run.
#pragma once

#include <cstdint>

namespace CVCTRL {

// Shows position of range (range at least 1, position clamped into 0..range) on the main
// window's button, in the error state when error is set. The taskbar connection is made on
// the first call and kept; when it cannot be made the call does nothing and the next call
// tries again.
void SetTaskbarProgress(std::int64_t position, std::int64_t range, bool error);

// Takes the progress off the main window's button and drops the connection, so the next
// SetTaskbarProgress makes a new one (the progress dialog does this when it closes).
void EndTaskbarProgress();

} // namespace CVCTRL
