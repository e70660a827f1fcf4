// The "key_point" skin icon as the key point tool and the magnifier draw it: the picture for
// the view's DPI, put on the view's render target once and drawn through the view's tool
// bitmap renderer, linearly interpolated.
#pragma once

#include <memory>

#include "imageview/image_wnd.h"

namespace CVCTRL::IMGWND_TOOL {

struct KeyPointIcon {
    bool available = false; // the skin has the icon at 96 DPI and for the DPI asked
    int width = 0;          // client pixels at that DPI
    int height = 0;
    std::shared_ptr<void> picture; // the skin's picture for the DPI
};

KeyPointIcon FindKeyPointIcon(unsigned dpi);

// Draws the icon with its top-left corner there; the drawing bitmap is made (again) when it
// is missing or of another size. False when it cannot be made: nothing is drawn then.
bool DrawKeyPointIcon(CImageWnd& view, platform::gfx::RenderTarget* dc, const KeyPointIcon& icon,
                      std::shared_ptr<platform::gfx::Bitmap>& bitmap, int left, int top);

} // namespace CVCTRL::IMGWND_TOOL
