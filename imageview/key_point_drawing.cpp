// The key point tool's drawing: the icon on every point, its tip beside it in white with a
// dark green halo.
#include "imageview/key_point_icon.h"
#include "imageview/key_point_tool.h"
#include "imageview/tool_geometry.h"
#include "uiframework/connected_ctrl.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

constexpr int kWhite = 1, kDarkGreen = 7;

} // namespace

void CKeyPointTool::Draw(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const RECT& /*update*/,
                         const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!dc || !m_owner || !metrics)
        return;
    if (!m_keyPointImage)
        m_keyPointImage = GetSkinImage("key_point");
    const unsigned dpi = metrics->dpiX;
    const KeyPointIcon icon = FindKeyPointIcon(m_keyPointImage, dpi);
    if (!icon.step)
        return;
    const int gap = ScaleLength(16, dpi);
    const bool text = scheme && m_owner->brush && scheme->entries.size() > kDarkGreen;
    for (std::size_t i = 0; i < m_keyPoints.size(); ++i) {
        const KEYPOINT& point = m_keyPoints[i];
        DrawKeyPointIcon(*m_owner, dc, icon, m_keyPointBitmap, point.screenX - icon.width / 2,
                         point.screenY - icon.height / 2);
        if (i >= m_tips.size() || !text)
            continue;
        KEYPOINT_TIP& tip = m_tips[i];
        UpdateTipLayout(tip, *metrics);
        if (tip.layout)
            DrawHaloText(dc, *tip.layout, TipOrigin(tip, point.screenX, point.screenY, gap), *m_owner->brush,
                         scheme->entries[kWhite], scheme->entries[kDarkGreen], metrics);
    }
}

} // namespace CVCTRL::IMGWND_TOOL
