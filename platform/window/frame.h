// The frames of top-level windows. A window whose style has a caption gets a frame round its
// client area: headless, the designed one below; on a display, the one its window manager
// reports (none on a bare X server). Window rectangles (GetWindowRect, MoveWindow,
// SetWindowPos, CreateWindowEx) include the frame; client rectangles do not.
#pragma once

#include "platform/system/rect.h"
#include "platform/window/messages.h"

namespace platform {

// The designed frame at 96 DPI: a border on every side and a caption bar above.
constexpr int kDesignedBorder = 4;
constexpr int kDesignedCaption = 24;

// The thickness of the designed frame on each side for the style (all 0 without a caption;
// a plain border is one pixel).
RECT DesignedFrame(UINT style);

// Grows a client rectangle into the window rectangle a top-level window of the style gets
// from the display in use. The menu bar is not drawn here, so `menu` adds nothing.
bool AdjustWindowRect(RECT& rect, UINT style, bool menu);

// The frame's thickness on each side of a window (all 0 for a child or a gone window).
RECT GetWindowFrame(HWND window);

} // namespace platform
