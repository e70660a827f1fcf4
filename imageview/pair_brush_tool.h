// The skin-mask brush the program uses: the brush with two settings records, one for painting
// and one for erasing, so the user can switch between brush and eraser (or hold Alt for the
// other one a moment) without losing either's size, feather, opacity, flow and auto mask.
// Holding Shift forces auto mask on for both.
#pragma once

#include "imageview/brush_tool.h"

namespace CVCTRL::IMGWND_TOOL {

class CPairBrushTool : public CBrushTool {
public:
    CPairBrushTool();

    void UsePaintBrush();
    void UseEraser();
    // 16 (Shift): auto mask forced while value is non-zero; 18 (Alt): the other record,
    // whatever the value. Both notify a change.
    void SetProperty(int id, int value) override;

    BRUSHSETTING m_paintSetting;
    BRUSHSETTING m_eraserSetting;
};

} // namespace CVCTRL::IMGWND_TOOL
