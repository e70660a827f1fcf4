// Keeps a top-level window within the work area of its monitor: on a small screen at a high
// DPI a window's scaled minimum (or a dialog's scaled size) can be taller than the screen,
// and what lies below the edge cannot be reached.
#pragma once

#include "platform/window/window.h"

namespace CVCTRL {

// Limits the tracking sizes of a WM_GETMINMAXINFO answer to the work area of the window's
// monitor: neither the minimum nor the maximum is larger than the work area.
void LimitTrackSizesToWorkArea(HWND window, platform::MINMAXINFO& info);

} // namespace CVCTRL
