#include "imageview/navigator.h"

#include <cmath>

#include "imageview/tool_cursor.h"
#include "platform/window/window.h"

namespace CVCTRL {

HCURSOR LoadViewCursor(int id)
{
    // The open hand is the program's own picture; the system shapes closest to the others
    // stand in for them.
    switch (id) {
    case 1100: return IMGWND_TOOL::OpenHandCursor();
    case 1102: return platform::LoadCursor(IDC_SIZEALL);
    case 1103: return platform::LoadCursor(IDC_CROSS);
    case 1105: return platform::LoadCursor(IDC_ARROW);
    case 1106: return platform::LoadCursor(IDC_SIZEALL);
    default: return 0;
    }
}

namespace IMGWND_TOOL {

namespace {

constexpr int kScrollStep = 20;
constexpr UINT kKeyPadPlus = 107, kKeyPadMinus = 109, kKeyPlus = 187, kKeyMinus = 189;

bool KeyHeld(UINT key) { return platform::GetKeyState(key) < 0; }

} // namespace

// ---- CNavigator ----

CNavigator::CNavigator()
{
    m_name = kToolNameNavigator;
    m_eventMask = 0x1C454;
    m_uniqueName = 1;
}

bool CNavigator::Locked() const { return m_owner && m_owner->m_navigationLocked; }

bool CNavigator::OnShownImage(POINT p) const
{
    const CImageWnd& v = *m_owner;
    return p.x >= v.m_originX && p.y >= v.m_originY && p.x < v.m_originX + v.m_visibleWidth &&
           p.y < v.m_originY + v.m_visibleHeight;
}

void CNavigator::OnZoomChanged()
{
    POINT cursor;
    if (!m_owner || !m_owner->m_hWnd || !platform::GetCursorPos(cursor) ||
        !platform::ScreenToClient(m_owner->m_hWnd, cursor))
        return;
    if (cursor.x >= 0 && cursor.y >= 0 && cursor.x < m_owner->clientSize.cx && cursor.y < m_owner->clientSize.cy)
        m_owner->RefreshCursor();
}

int CNavigator::OnSetCursor(POINT point)
{
    if (!m_owner || Locked())
        return 0;
    if (m_owner->m_zoomMode != kZoomFit) {
        m_owner->m_hCursor = LoadViewCursor(m_owner->m_lDragging ? 1102 : 1100);
        return 1;
    }
    if (!OnShownImage(point))
        return 0;
    m_owner->m_hCursor = LoadViewCursor(1103);
    return 1;
}

int CNavigator::OnLClick(WPARAM flags, POINT point)
{
    if (!m_clickZoom)
        return 1;
    if (!m_owner || Locked())
        return 0;
    CImageWnd& v = *m_owner;
    const int mode = v.m_zoomMode;
    const int step = v.m_zoomStep;
    if ((flags & MK_CONTROL) && mode != kZoomOneToOne) {
        v.SetZoom(kZoomOneToOne, nullptr, &point);
        return 1;
    }
    if ((flags & MK_SHIFT) && mode != kZoomStepMode) {
        v.SetZoom(kZoomStepMode, &step, &point);
        return 1;
    }
    if (mode == kZoomFit || mode == kZoomFill) {
        if (mode == kZoomFit && !OnShownImage(point))
            return 1;
        const double whole = v.GetZoomScale(mode, nullptr);
        if (v.m_prevZoomMode == kZoomStepMode && v.GetZoomScale(kZoomStepMode, &step) > whole) {
            v.SetZoom(kZoomStepMode, &step, &point);
        } else if (v.m_scale < 1.0) {
            v.SetZoom(kZoomOneToOne, nullptr, &point);
        } else {
            const int twice = 7;
            v.SetZoom(kZoomStepMode, &twice, &point);
        }
        return 1;
    }
    v.SetZoom(v.m_prevZoomMode == kZoomFill ? kZoomFill : kZoomFit, &step, &point);
    return 1;
}

int CNavigator::OnMouseWheel(WPARAM flags, std::int16_t delta, POINT screen)
{
    if (!m_owner || Locked())
        return 0;
    CImageWnd& v = *m_owner;
    if (flags & MK_CONTROL) {
        POINT client = screen;
        platform::ScreenToClient(v.m_hWnd, client);
        v.ZoomStep(delta > 0, &client);
        return 1;
    }
    const int amount = delta > 0 ? -kScrollStep : kScrollStep;
    if (flags & MK_SHIFT)
        v.SetScrollOffset(v.m_scrollX + amount, v.m_scrollY);
    else
        v.SetScrollOffset(v.m_scrollX, v.m_scrollY + amount);
    return 1;
}

int CNavigator::OnLDragBegin(WPARAM /*flags*/, POINT /*point*/)
{
    if (!m_owner)
        return 0;
    CImageWnd& v = *m_owner;
    if (v.m_visibleWidth == v.m_zoomedWidth && v.m_visibleHeight == v.m_zoomedHeight)
        return 0;
    m_dragStartX = v.m_scrollX;
    m_dragStartY = v.m_scrollY;
    return 1;
}

int CNavigator::OnRDragBegin(WPARAM flags, POINT point)
{
    if (Locked())
        return 0;
    return OnLDragBegin(flags, point);
}

void CNavigator::DragTo(POINT point)
{
    if (!m_owner || m_owner->m_zoomMode == kZoomFit)
        return;
    const POINT press = m_owner->m_pressPoint;
    m_owner->SetScrollOffset(press.x + m_dragStartX - point.x, press.y + m_dragStartY - point.y);
}

void CNavigator::OnLDragMove(WPARAM /*flags*/, POINT point) { DragTo(point); }
void CNavigator::OnRDragMove(WPARAM /*flags*/, POINT point) { DragTo(point); }

int CNavigator::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (!m_owner || Locked())
        return 0;
    CImageWnd& v = *m_owner;
    const int step = KeyHeld(VK_CONTROL) ? 1 : kScrollStep;
    switch (key) {
    case VK_LEFT: v.SetScrollOffset(v.m_scrollX - step, v.m_scrollY); return 1;
    case VK_RIGHT: v.SetScrollOffset(v.m_scrollX + step, v.m_scrollY); return 1;
    case VK_UP: v.SetScrollOffset(v.m_scrollX, v.m_scrollY - step); return 1;
    case VK_DOWN: v.SetScrollOffset(v.m_scrollX, v.m_scrollY + step); return 1;
    case kKeyPadPlus:
    case kKeyPlus:
    case kKeyPadMinus:
    case kKeyMinus: {
        const POINT centre{v.clientSize.cx / 2, v.clientSize.cy / 2};
        v.ZoomStep(key == kKeyPadPlus || key == kKeyPlus, &centre);
        return 0;
    }
    default: return 0;
    }
}

// ---- CNaviRectTool ----

CNaviRectTool::CNaviRectTool()
{
    m_name = kToolNameNaviRect;
    m_eventMask = 0x407D;
    m_uniqueName = 1;
}

int CNaviRectTool::LineWidth() const
{
    const unsigned dpi = m_owner && m_owner->m_hWnd ? m_owner->GetMetrics()->dpiX : 96;
    return dpi == 96 ? 1 : static_cast<int>(std::round(dpi / 96.0));
}

void CNaviRectTool::Draw(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const RECT& /*update*/,
                         const UI_METRICS* /*metrics*/, const COLOR_SCHEME* scheme)
{
    if (!m_owner || !m_owner->brush || !scheme || scheme->entries.size() < 2)
        return;
    const float lw = static_cast<float>(LineWidth());
    m_owner->brush->SetColor(scheme->entries[1]);
    dc->DrawRectangle(m_innerRect, *m_owner->brush, lw);
    m_owner->brush->SetColor(scheme->entries[0]);
    dc->DrawRectangle(m_outerRect, *m_owner->brush, lw);
}

void CNaviRectTool::UpdateFrame()
{
    if (!m_owner || !m_owner->HasImage())
        return;
    const CImageWnd& v = *m_owner;
    const float lw = static_cast<float>(LineWidth());
    const float e = lw / 2.0f;
    const float vw = static_cast<float>(v.m_visibleWidth), vh = static_cast<float>(v.m_visibleHeight);
    const float l = std::nearbyint(vw * m_frame[0]) + static_cast<float>(v.m_originX);
    const float t = std::nearbyint(vh * m_frame[1]) + static_cast<float>(v.m_originY);
    const float r = l + std::nearbyint(vw * m_frame[2]) + e;
    const float b = t + std::nearbyint(vh * m_frame[3]) + e;
    m_innerRect = {l - e, t - e, r, b};
    m_outerRect = {l - e - lw, t - e - lw, r + lw, b + lw};
    m_owner->Redraw(false, false);
}

int CNaviRectTool::OnSetCursor(POINT /*point*/)
{
    if (m_owner)
        m_owner->m_hCursor = LoadViewCursor(1105);
    return 1;
}

void CNaviRectTool::ReportPoint(POINT point)
{
    const CImageWnd& v = *m_owner;
    float uv[2];
    uv[0] = static_cast<float>(((point.x - v.m_originX) / v.m_scale + v.m_viewRect[0]) / v.m_imageWidth);
    uv[1] = static_cast<float>(((point.y - v.m_originY) / v.m_scale + v.m_viewRect[1]) / v.m_imageHeight);
    Notify(kToolChanged, reinterpret_cast<LPARAM>(uv));
}

int CNaviRectTool::OnLButtonDown(WPARAM /*flags*/, POINT point)
{
    if (!m_owner || !m_owner->HasImage())
        return 0;
    if (!CoversImage())
        ReportPoint(point);
    return 1;
}

int CNaviRectTool::OnLDragBegin(WPARAM /*flags*/, POINT /*point*/) { return CoversImage() ? 0 : 1; }

void CNaviRectTool::OnLDragMove(WPARAM /*flags*/, POINT point)
{
    if (m_owner && m_owner->HasImage() && !CoversImage())
        ReportPoint(point);
}

} // namespace IMGWND_TOOL
} // namespace CVCTRL
