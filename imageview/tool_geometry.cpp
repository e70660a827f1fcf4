#include "imageview/tool_geometry.h"

#include <algorithm>
#include <cmath>

namespace CVCTRL::IMGWND_TOOL {

std::int32_t RoundToPixel(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

POINT ImageToClient(const CImageWnd& view, double x, double y)
{
    const double cx = view.m_originX + (x - view.m_viewRect[0]) * view.m_scale;
    const double cy = view.m_originY + (y - view.m_viewRect[1]) * view.m_scale;
    return {RoundToPixel(static_cast<float>(cx)), RoundToPixel(static_cast<float>(cy))};
}

POINT ClientToImage(const CImageWnd& view, POINT client)
{
    if (view.m_scale <= 0.0)
        return {0, 0};
    const double x = (client.x - view.m_originX) / view.m_scale + view.m_viewRect[0];
    const double y = (client.y - view.m_originY) / view.m_scale + view.m_viewRect[1];
    return {RoundToPixel(x), RoundToPixel(y)};
}

POINT ClampToClient(const CImageWnd& view, POINT client)
{
    return {std::clamp<std::int32_t>(client.x, 0, std::max(0, view.clientSize.cx - 1)),
            std::clamp<std::int32_t>(client.y, 0, std::max(0, view.clientSize.cy - 1))};
}

unsigned ToolDpi(const CImageWnd* view)
{
    if (!view || !view->m_hWnd)
        return 96;
    const UI_METRICS* metrics = const_cast<CImageWnd*>(view)->GetMetrics();
    return metrics ? metrics->dpiX : 96;
}

int ScaleLength(int length, unsigned dpi) { return ScaleValue(length, dpi); }

} // namespace CVCTRL::IMGWND_TOOL
