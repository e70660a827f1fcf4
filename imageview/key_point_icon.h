// The "key_point" skin icon as the key point tool and the magnifier draw it: the step of the
// picture for the view's DPI, put on the view's render target once and drawn through the
// view's tool bitmap renderer, linearly interpolated.
#pragma once

#include <memory>

#include "imageview/image_wnd.h"
#include "uiframework/dpi_aware_image.h"

namespace CVCTRL::IMGWND_TOOL {

struct KeyPointIcon {
    const __DPIAWAREBITMAP* step = nullptr; // null: nothing may be drawn
    int width = 0;                          // the size drawn, client pixels
    int height = 0;
};

// The step for the DPI: the first at or above it, else the largest; at more than 288 DPI
// drawn at the 96-DPI size scaled by DPI / 96. No step when the picture has no 96-DPI step.
KeyPointIcon FindKeyPointIcon(const CDpiAwareImage* image, unsigned dpi);

// Draws the icon with its top-left corner there; the drawing bitmap is made again when it is
// missing or of another size. False when it cannot be made: nothing is drawn then.
bool DrawKeyPointIcon(CImageWnd& view, platform::gfx::RenderTarget* dc, const KeyPointIcon& icon,
                      std::shared_ptr<platform::gfx::Bitmap>& bitmap, int left, int top);

} // namespace CVCTRL::IMGWND_TOOL
