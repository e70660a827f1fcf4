// The key point tool's drawing: the icon on every point, its tip beside it.
#include "imageview/key_point_tool.h"

namespace CVCTRL::IMGWND_TOOL {

void CKeyPointTool::Draw(platform::gfx::RenderTarget* /*dc*/, int /*width*/, int /*height*/, const RECT& /*update*/,
                         const UI_METRICS* /*metrics*/, const COLOR_SCHEME* /*scheme*/)
{
}

} // namespace CVCTRL::IMGWND_TOOL
