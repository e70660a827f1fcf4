// Cursors that the view's tools draw at run time (the blemish circle, the brush's circles and
// cross) and the program's own view cursors from pictures. Tools draw with aliased-free
// 2-D lines into a transparent square picture whose centre becomes the hot spot.
#pragma once

#include <functional>

#include "platform/gfx/render_target.h"
#include "platform/window/messages.h"

namespace CVCTRL::IMGWND_TOOL {

// A size × size cursor with its hot spot at (size / 2, size / 2), drawn by `draw` on a
// target cleared to transparent. 0 when the size is not 1..1024 or drawing fails.
HCURSOR DrawnCursor(int size, const std::function<void(platform::gfx::RenderTarget&)>& draw);
// Releases a drawn cursor; the handle is set to 0. Nothing for 0 or the shared open hand.
void DestroyDrawnCursor(HCURSOR& cursor);

// A straight line from a to b.
void DrawToolLine(platform::gfx::RenderTarget& dc, platform::gfx::PointF a, platform::gfx::PointF b,
                  const platform::gfx::SolidColorBrush& brush, float width);
// A circle as a dashed line of `dashes` dashes and as many equal gaps, with round caps.
void DrawDashedCircle(platform::gfx::RenderTarget& dc, platform::gfx::PointF centre, float radius, int dashes,
                      const platform::gfx::SolidColorBrush& brush, float width);

// The open hand over something that can be moved (the program's cursor 1100): a 32 × 32
// picture with its hot spot at (10, 12). Made once and kept.
HCURSOR OpenHandCursor();

} // namespace CVCTRL::IMGWND_TOOL
