// The key point tool: placing, dragging, its notifications, cursors and the tips' layouts.
// The drawing is in key_point_drawing.cpp.
#include "imageview/key_point_tool.h"

#include <algorithm>

#include "imageprocess/d2d_factory.h"
#include "imageview/navigator.h"
#include "imageview/tool_geometry.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

constexpr int kHitBefore = 7; // the hit rectangle runs from the point − 7 to the point + 8
constexpr int kHitAfter = 8;
constexpr int kTipFormat = 2; // the UI metrics' 12-point format

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

} // namespace

CKeyPointTool::CKeyPointTool()
{
    m_name = kToolNameKeyPoint;
    m_uniqueName = 1;
    m_eventMask = 0x20407D;
    m_keyPointImage = GetSkinImage("key_point");
}

void CKeyPointTool::RedrawView()
{
    if (m_owner && m_owner->m_hWnd)
        m_owner->Redraw(true, false);
}

void CKeyPointTool::Place(KEYPOINT& point, POINT image) const
{
    point.x = image.x;
    point.y = image.y;
    if (!m_owner)
        return;
    const POINT screen = ImageToClient(*m_owner, image.x, image.y);
    point.screenX = screen.x;
    point.screenY = screen.y;
    point.hitRect = {screen.x - kHitBefore, screen.y - kHitBefore, screen.x + kHitAfter, screen.y + kHitAfter};
}

void CKeyPointTool::UpdateScreenPoints()
{
    for (KEYPOINT& point : m_keyPoints)
        Place(point, {point.x, point.y});
}

void CKeyPointTool::GetKeyPoints(std::vector<POINT>& points) const
{
    points.clear();
    for (const KEYPOINT& point : m_keyPoints)
        points.push_back({point.x, point.y});
}

void CKeyPointTool::SetKeyPoints(const std::vector<POINT>& points)
{
    ClearKeyPoints();
    const std::size_t n = std::min<std::size_t>(points.size(), static_cast<std::size_t>(std::max<std::int64_t>(0, m_maxKeyPoints)));
    for (std::size_t i = 0; i < n; ++i) {
        KEYPOINT point;
        Place(point, points[i]);
        m_keyPoints.push_back(point);
    }
    RedrawView();
}

void CKeyPointTool::SetTips(const std::vector<KEYPOINT_TIP>& tips)
{
    m_tips.clear();
    const std::size_t n = std::min<std::size_t>(tips.size(), static_cast<std::size_t>(std::max<std::int64_t>(0, m_maxKeyPoints)));
    m_tips.assign(tips.begin(), tips.begin() + static_cast<std::ptrdiff_t>(n));
    if (m_owner && m_owner->m_hWnd)
        for (KEYPOINT_TIP& tip : m_tips)
            UpdateTipLayout(tip, *m_owner->GetMetrics());
    UpdateScreenPoints();
    RedrawView();
}

void CKeyPointTool::ClearKeyPoints()
{
    m_keyPoints.clear();
    if (m_owner && m_owner->HasImage())
        RedrawView();
}

std::int64_t CKeyPointTool::HitTest(POINT point) const
{
    for (std::size_t i = 0; i < m_keyPoints.size(); ++i)
        if (Contains(m_keyPoints[i].hitRect, point))
            return static_cast<std::int64_t>(i);
    return -1;
}

int CKeyPointTool::OnSetCursor(POINT point)
{
    if (!m_owner)
        return 1;
    const int cursor = HitTest(point) < 0 ? 1105 : m_dragIndex >= 0 ? 1106 : 1100;
    m_owner->m_hCursor = LoadViewCursor(cursor);
    return 1;
}

int CKeyPointTool::OnLButtonDown(WPARAM /*flags*/, POINT point)
{
    if (!m_owner || HitTest(point) >= 0 || static_cast<std::int64_t>(m_keyPoints.size()) >= m_maxKeyPoints)
        return 1;
    KEYPOINT placed;
    Place(placed, ClientToImage(*m_owner, ClampToClient(*m_owner, point)));
    m_keyPoints.push_back(placed);
    m_newPointPending = 1;
    RedrawView();
    return 1;
}

int CKeyPointTool::OnLButtonUp(WPARAM /*flags*/, POINT /*point*/)
{
    if (m_newPointPending && !m_keyPoints.empty()) {
        Notify(kToolChanged, reinterpret_cast<LPARAM>(&m_keyPoints.back()));
        m_newPointPending = 0;
    }
    return 1;
}

int CKeyPointTool::OnLDragBegin(WPARAM /*flags*/, POINT point)
{
    m_dragIndex = HitTest(point);
    if (m_dragIndex < 0)
        return 0;
    std::int64_t index = m_dragIndex;
    Notify(kToolChangeBegan, reinterpret_cast<LPARAM>(&index));
    return 1;
}

void CKeyPointTool::OnLDragMove(WPARAM /*flags*/, POINT point)
{
    if (!m_owner || m_dragIndex < 0 || m_dragIndex >= static_cast<std::int64_t>(m_keyPoints.size()))
        return;
    Place(m_keyPoints[static_cast<std::size_t>(m_dragIndex)], ClientToImage(*m_owner, ClampToClient(*m_owner, point)));
    RedrawView();
}

void CKeyPointTool::OnLDragEnd(WPARAM /*flags*/, POINT /*point*/, int* /*releaseCapture*/)
{
    if (!m_newPointPending && m_dragIndex >= 0 && m_dragIndex < static_cast<std::int64_t>(m_keyPoints.size())) {
        const KEYPOINT& point = m_keyPoints[static_cast<std::size_t>(m_dragIndex)];
        DRAG_RESULT result{m_dragIndex, point.x, point.y};
        Notify(kToolChangeEnded, reinterpret_cast<LPARAM>(&result));
    }
    m_dragIndex = -1;
}

void CKeyPointTool::UpdateTipLayout(KEYPOINT_TIP& tip, const UI_METRICS& metrics)
{
    if (metrics.dpiX == tip.layoutDpi)
        return;
    tip.layoutDpi = metrics.dpiX;
    tip.layout.reset();
    const platform::gfx::TextFormat* format = metrics.textFormats[kTipFormat].get();
    platform::gfx::TextFactory* factory = ImageProcess::D2D::GetDWriteFactory();
    if (tip.text.empty() || !format || !factory)
        return;
    const float width = 2.0f * static_cast<float>(ScaleLength(500, metrics.dpiX));
    const float height = 2.0f * static_cast<float>(ScaleLength(15, metrics.dpiY));
    std::shared_ptr<platform::gfx::TextLayout> layout;
    if (Failed(factory->CreateTextLayout(tip.text, *format, width, height, layout)))
        return;
    using platform::gfx::TextAlignment;
    layout->SetTextAlignment(tip.placement == kTipLeft    ? TextAlignment::Trailing
                             : tip.placement == kTipRight ? TextAlignment::Leading
                                                          : TextAlignment::Center);
    layout->SetParagraphAlignment(platform::gfx::ParagraphAlignment::Center);
    layout->SetWordWrapping(platform::gfx::WordWrapping::NoWrap);
    tip.layout = std::move(layout);
}

platform::gfx::PointF CKeyPointTool::TipOrigin(const KEYPOINT_TIP& tip, int x, int y, int gap)
{
    const float w = tip.layout ? tip.layout->GetMaxWidth() : 0.0f;
    const float h = tip.layout ? tip.layout->GetMaxHeight() : 0.0f;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), g = static_cast<float>(gap);
    switch (tip.placement) {
    case kTipLeft: return {fx - g - w, fy - h / 2};
    case kTipRight: return {fx + g, fy - h / 2};
    case kTipAbove: return {fx - w / 2, fy - g - h};
    case kTipBelow: return {fx - w / 2, fy + g};
    default: return {0.0f, 0.0f};
    }
}

} // namespace CVCTRL::IMGWND_TOOL
