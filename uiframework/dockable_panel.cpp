#include "uiframework/dockable_panel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "uiframework/connected_ctrl.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr UINT kPanelStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::size_t kEdgeColor = 18;
constexpr std::size_t kGripColor = 27;

// A track size at the DPI; INT_MAX (no limit) stays no limit.
std::int64_t TrackLimit(int value, unsigned dpi)
{
    return value == INT_MAX ? std::int64_t(INT_MAX) : std::int64_t(ScaleValue(value, dpi));
}

int ClampToInt(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

bool Across(int side) { return side == kDockTop || side == kDockBottom; }

} // namespace

bool CDockablePanelChild::CreatePage(CDockablePanel* host, std::intptr_t id)
{
    if (!host || !host->m_hWnd)
        return false;
    RECT client{};
    platform::GetClientRect(host->m_hWnd, client);
    return CreateWndEx(kPanelStyle, 0, client, "DockablePanelChild", host->m_hWnd, id);
}

void CDockablePanelChild::OnInitLayout(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::OnInitLayout(metrics, scheme);
    FitToHost(this);
}

void CDockablePanelChild::FitToHost(CDockablePanelChild* page)
{
    if (!page || !page->m_hWnd)
        return;
    auto* host = dynamic_cast<CDockablePanel*>(CWnd::FromHandlePermanent(platform::GetParent(page->m_hWnd)));
    if (!host)
        return;
    const RECT area = host->GetPageRect();
    platform::MoveWindow(page->m_hWnd, area.left, area.top, area.right - area.left, area.bottom - area.top, true);
}

bool CDockablePanel::Create(HWND parent, int newSide, bool newResizable)
{
    if (newSide < kDockTop || newSide > kDockRight)
        return false;
    const UI_METRICS* metrics = GetDisplayContext(CWnd::FromHandlePermanent(parent))->metrics;
    const int size = GetDefaultSize(metrics);
    RECT rect{0, 0, 1, 1};
    if (Across(newSide))
        rect.bottom = size;
    else
        rect.right = size;
    static const char* const kNames[] = {"TopPanel", "BottomPanel", "LeftPanel", "RightPanel"};
    const std::int64_t color = (newSide >= kDockLeft && newResizable) ? 19 : 18;
    if (colorIndex != color) {
        colorIndex = color;
        if (m_hWnd)
            platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    // The edge width and the drag depend on these while the window is made.
    const std::int32_t oldSide = side, oldResizable = resizable;
    side = newSide;
    resizable = newResizable ? 1 : 0;
    if (!CreateWndEx(kPanelStyle, 0, rect, kNames[newSide], parent, 1004 + newSide)) {
        side = oldSide;
        resizable = oldResizable;
        return false;
    }
    return true;
}

std::int64_t CDockablePanel::AddChild(CDockablePanelChild* page)
{
    if (!m_hWnd || !page || page->m_hWnd)
        return -1;
    if (std::find(pages.begin(), pages.end(), page) == pages.end())
        pages.push_back(page);
    return std::int64_t(pages.size());
}

std::int64_t CDockablePanel::ShowChild(std::int64_t index)
{
    if (index >= std::int64_t(pages.size()))
        return currentPage;
    if (currentPage >= 0 && currentPage < std::int64_t(pages.size())) {
        if (CDockablePanelChild* shown = pages[std::size_t(currentPage)]; shown->m_hWnd) {
            platform::EnableWindow(shown->m_hWnd, false);
            platform::ShowWindow(shown->m_hWnd, SW_HIDE);
        }
    }
    if (index >= 0) {
        CDockablePanelChild* page = pages[std::size_t(index)];
        if (page->m_hWnd)
            CDockablePanelChild::FitToHost(page);
        else
            page->CreatePage(this, nextPageId++);
        if (page->m_hWnd) {
            platform::EnableWindow(page->m_hWnd, true);
            platform::ShowWindow(page->m_hWnd, SW_SHOW);
            page->OnActivate();
        }
    }
    currentPage = index < 0 ? -1 : index;
    return currentPage;
}

void CDockablePanel::RecalcSizeForDpi(const UI_METRICS* previous)
{
    if (!m_hWnd || !previous)
        return;
    const UI_METRICS* n = GetMetrics();
    const RECT r = RectInParent(m_hWnd);
    int width = r.right - r.left, height = r.bottom - r.top;
    const bool across = Across(side);
    if (resizable) {
        if (across) {
            const auto scaled = std::int64_t(std::lround(double(height) * n->dpiY / previous->dpiY));
            const std::int64_t low = TrackLimit(minTrackSize.y, n->dpiY), high = TrackLimit(maxTrackSize.y, n->dpiY);
            height = ClampToInt(scaled < low ? low : std::min(scaled, high));
        } else {
            const auto scaled = std::int64_t(std::lround(double(width) * n->dpiX / previous->dpiX));
            const std::int64_t low = TrackLimit(minTrackSize.x, n->dpiX), high = TrackLimit(maxTrackSize.x, n->dpiX);
            width = ClampToInt(scaled < low ? low : std::min(scaled, high));
        }
    } else {
        const int size = GetDefaultSize(n);
        if (size == (across ? height : width))
            return;
        (across ? height : width) = size;
    }
    platform::SetWindowPos(m_hWnd, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CDockablePanel::EdgeWidth()
{
    const UI_METRICS* m = GetMetrics();
    return m->borderWidth + (resizable ? m->smallGap : ScaledPixel(m->dpiX));
}

RECT CDockablePanel::GetPageRect()
{
    RECT area{};
    if (m_hWnd)
        platform::GetClientRect(m_hWnd, area);
    const int e = EdgeWidth();
    switch (side) {
    case kDockTop: area.bottom -= e; break;
    case kDockBottom: area.top += e; break;
    case kDockLeft: area.right -= e; break;
    default: area.left += e; break;
    }
    return area;
}

RECT CDockablePanel::GetSplitterRect()
{
    RECT area{};
    if (m_hWnd)
        platform::GetClientRect(m_hWnd, area);
    const UI_METRICS* m = GetMetrics();
    const int across = m->borderWidth + 1, along = m->borderWidth + 1 + m->smallGap;
    switch (side) {
    case kDockTop: area.top = area.bottom - across; break;
    case kDockBottom: area.bottom = area.top + across; break;
    case kDockLeft: area.left = area.right - along; break;
    default: area.right = area.left + along; break;
    }
    return area;
}

RECT CDockablePanel::DragRect(const RECT& current, POINT point, const UI_METRICS* metrics) const
{
    // 64-bit sums: a limit left at INT_MAX must not wrap round.
    const std::int64_t minW = TrackLimit(minTrackSize.x, metrics->dpiX), maxW = TrackLimit(maxTrackSize.x, metrics->dpiX);
    const std::int64_t minH = TrackLimit(minTrackSize.y, metrics->dpiY), maxH = TrackLimit(maxTrackSize.y, metrics->dpiY);
    RECT next = current;
    const std::int64_t L = current.left, T = current.top, R = current.right, B = current.bottom;
    switch (side) {
    case kDockTop: next.bottom = ClampToInt(std::min(T + maxH, std::max<std::int64_t>(point.y, T + minH))); break;
    case kDockBottom: next.top = ClampToInt(std::max(B - maxH, std::min<std::int64_t>(B - minH, point.y))); break;
    case kDockLeft: next.right = ClampToInt(std::min(L + maxW, std::max<std::int64_t>(point.x, L + minW))); break;
    default: next.left = ClampToInt(std::max(R - maxW, std::min<std::int64_t>(R - minW, point.x))); break;
    }
    return next;
}

void CDockablePanel::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                    const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    const float w = float(width), h = float(height), b = float(metrics->borderWidth);
    const int ti = ScaledPixel(metrics->dpiX);
    const float t = float(ti);
    switch (side) {
    case kDockLeft:
        brush->SetColor(SchemeColor(scheme, kEdgeColor));
        dc->FillRectangle({w - b, 0, w, h}, *brush);
        return;
    case kDockRight:
        brush->SetColor(SchemeColor(scheme, kEdgeColor));
        dc->FillRectangle({0, 0, b, h}, *brush);
        return;
    default: break;
    }
    const float c = b + t;
    const float L = float(metrics->ScaleX(18)) - c;
    brush->SetColor(SchemeColor(scheme, kGripColor));
    const float line = side == kDockTop ? h - c : b;
    const float tickTop = side == kDockTop ? h - c : 0.0f;
    dc->FillRectangle({L, line, w - L, line + t}, *brush);
    dc->FillRectangle({L, tickTop, L + t, tickTop + c}, *brush);
    dc->FillRectangle({w - L - t, tickTop, w - L, tickTop + c}, *brush);
}

void CDockablePanel::EndDrag()
{
    dragging = 0;
    dragStart = {0, 0};
}

LRESULT CDockablePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        if (resizable) {
            POINT cursor{};
            platform::GetCursorPos(cursor);
            platform::ScreenToClient(m_hWnd, cursor);
            if (Contains(GetSplitterRect(), cursor)) {
                platform::SetCursor(platform::LoadCursor(Across(side) ? IDC_SIZENS : IDC_SIZEWE));
                return 1;
            }
        }
        break;
    case WM_LBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (resizable && Contains(GetSplitterRect(), point)) {
            dragging = 1;
            platform::ClientToScreen(m_hWnd, point);
            dragStart = point;
            platform::SetCapture(m_hWnd);
        }
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (dragging) {
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            platform::ClientToScreen(m_hWnd, point);
            platform::ScreenToClient(platform::GetParent(m_hWnd), point);
            const RECT current = RectInParent(m_hWnd);
            const RECT next = DragRect(current, point, GetMetrics());
            if (!(next == current))
                platform::MoveWindow(m_hWnd, next.left, next.top, next.right - next.left, next.bottom - next.top,
                                     true);
        }
        return result;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (dragging) {
            EndDrag();
            if (platform::GetCapture() == m_hWnd)
                platform::ReleaseCapture();
        }
        return result;
    }
    case WM_CAPTURECHANGED: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        EndDrag();
        return result;
    }
    case WM_SHOWWINDOW: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyPanelChanged, nullptr);
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyPanelChanged, nullptr);
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (currentPage >= 0 && currentPage < std::int64_t(pages.size()))
            CDockablePanelChild::FitToHost(pages[std::size_t(currentPage)]);
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
