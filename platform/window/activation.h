// Activation and owned windows. A top-level window made with a non-child parent is owned by
// it: it stays above its owner in the z-order (whenever either comes to the front), and it is
// destroyed with it. The active window is the top-level window the keyboard works in; a
// change tells both windows with WM_ACTIVATE (WA_INACTIVE to the old one first, lParam the
// other window). Modal dialogs and owned pop-ups disable their owner while they run
// (EnableWindow) and enable it again before they go, so activation returns to it.
#pragma once

#include "platform/window/messages.h"

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

namespace platform {

// Activates the window's top-level window and brings it (and what it owns) to the front;
// returns the previously active window. 0 (and nothing changes) for a gone, hidden or
// disabled window.
HWND SetActiveWindow(HWND window);
// The same for the desktop as a whole: the display is asked to raise the window too.
bool SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

} // namespace platform
