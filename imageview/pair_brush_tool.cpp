#include "imageview/pair_brush_tool.h"

namespace CVCTRL::IMGWND_TOOL {

CPairBrushTool::CPairBrushTool()
{
    m_eraserSetting.erase = 1;
    m_name = kToolNamePairBrush;
    m_currentSetting = &m_paintSetting;
    m_eventMask |= kToolEventTimer;
}

void CPairBrushTool::UsePaintBrush()
{
    m_currentSetting = &m_paintSetting;
    UpdateBrush();
    Notify(kToolChanged, 0);
}

void CPairBrushTool::UseEraser()
{
    m_currentSetting = &m_eraserSetting;
    UpdateBrush();
    Notify(kToolChanged, 0);
}

void CPairBrushTool::SetProperty(int id, int value)
{
    switch (static_cast<std::uint8_t>(id)) {
    case VK_SHIFT: m_shiftAutoMask = value; break;
    case VK_MENU:
        m_currentSetting = m_currentSetting == &m_paintSetting ? &m_eraserSetting : &m_paintSetting;
        UpdateBrush();
        break;
    default: return;
    }
    Notify(kToolChanged, 0);
}

} // namespace CVCTRL::IMGWND_TOOL
