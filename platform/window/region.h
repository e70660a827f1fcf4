// Regions and window shapes: an area made of rectangles (a plain or a rounded rectangle), and
// the region of a window, outside of which the window neither draws nor takes the pointer.
// A top-level window's region also shapes it on the display (the X Shape extension), so the
// windows below show through where it is cut away.
//
// Unlike the system call it stands in for, SetWindowRgn copies the region: the caller keeps
// its region object and deletes it when it likes.
#pragma once

#include <vector>

#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"

namespace platform {

struct RegionObject;
using HRGN = RegionObject*;

// Right and bottom are outside the region, as for a RECT.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A rectangle whose corners are quarters of an ellipse of the given width and height (no
// larger than the rectangle's); each row of pixels keeps those whose centres fall inside.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
bool DeleteObject(HRGN region);
bool PtInRegion(HRGN region, int x, int y);
// The smallest rectangle holding the region; false for an empty or null region.
bool GetRgnBox(HRGN region, RECT& box);
// The region's disjoint rectangles, top to bottom.
std::vector<RECT> GetRegionRects(HRGN region);

// Gives the window (window coordinates: a top-level window's frame included) a copy of the
// region; null takes the region away. Redraws the window when asked. False for a gone window.
bool SetWindowRgn(HWND window, HRGN region, bool redraw);
// The window's region as rectangles in window coordinates; false when it has none.
bool GetWindowRgnRects(HWND window, std::vector<RECT>& rects);

} // namespace platform
