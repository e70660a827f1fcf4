// Inside the drawing layer only: the bridge between a render target's Cairo context and the
// Pango side of text layouts.
#pragma once

#include <cairo.h>

#include "platform/gfx/text.h"
#include "platform/gfx/types.h"

namespace platform::gfx {

// Draws the layout with the context's current source and transform, its box at the origin.
void RenderTextLayout(cairo_t* cr, const TextLayout& layout, PointF origin);

} // namespace platform::gfx
