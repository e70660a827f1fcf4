#include "uiframework/fixed_height_panel.h"

#include <algorithm>

#include "uiframework/panel_geometry.h"

namespace CVCTRL {

bool CFixedHeightPanel::CreatePanel(int x, int y, int width, HWND parent, std::intptr_t id)
{
    const UI_METRICS* metrics = GetDisplayContext(CWnd::FromHandlePermanent(parent))->metrics;
    const RECT rect{x, y, x + width, y + GetHeight(metrics)};
    return CreateWndEx(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, rect, "FixedHeightPanel", parent,
                       id);
}

void CFixedHeightPanel::SetWidth(int width)
{
    if (!m_hWnd)
        return;
    const RECT r = RectInParent(m_hWnd);
    if (r.right - r.left == width)
        return;
    platform::SetWindowPos(m_hWnd, 0, 0, 0, std::max(width, 3), r.bottom - r.top,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFixedHeightPanel::UpdateHeight(const UI_METRICS* metrics)
{
    if (!m_hWnd || !metrics || !IsDpiChanging(m_hWnd))
        return;
    const RECT r = RectInParent(m_hWnd);
    const int height = GetHeight(metrics);
    if (height != r.bottom - r.top)
        platform::SetWindowPos(m_hWnd, 0, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace CVCTRL
