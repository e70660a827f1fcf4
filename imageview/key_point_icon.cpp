#include "imageview/key_point_icon.h"

namespace CVCTRL::IMGWND_TOOL {

KeyPointIcon FindKeyPointIcon(unsigned /*dpi*/) { return {}; }

bool DrawKeyPointIcon(CImageWnd& /*view*/, platform::gfx::RenderTarget* /*dc*/, const KeyPointIcon& /*icon*/,
                      std::shared_ptr<platform::gfx::Bitmap>& /*bitmap*/, int /*left*/, int /*top*/)
{
    return false;
}

} // namespace CVCTRL::IMGWND_TOOL
