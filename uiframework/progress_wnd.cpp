#include "uiframework/progress_wnd.h"

#include <algorithm>

#include "platform/gfx/geometry.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

// A filled rectangle with round corners of radius r (no larger than half a side).
void FillRoundedRect(platform::gfx::RenderTarget* dc, const platform::gfx::SolidColorBrush& brush, float left,
                     float top, float right, float bottom, float r)
{
    r = std::min({r, (right - left) / 2, (bottom - top) / 2});
    if (right <= left || bottom <= top)
        return;
    if (r <= 0) {
        dc->FillRectangle({left, top, right, bottom}, brush);
        return;
    }
    platform::gfx::PathGeometry path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (path.Open(sink) < 0 || !sink)
        return;
    const platform::gfx::SizeF radii{r, r};
    sink->BeginFigure({left + r, top}, platform::gfx::FigureBegin::Filled);
    sink->AddLine({right - r, top});
    sink->AddArc({{right, top + r}, radii});
    sink->AddLine({right, bottom - r});
    sink->AddArc({{right - r, bottom}, radii});
    sink->AddLine({left + r, bottom});
    sink->AddArc({{left, bottom - r}, radii});
    sink->AddLine({left, top + r});
    sink->AddArc({{left + r, top}, radii});
    sink->EndFigure(platform::gfx::FigureEnd::Closed);
    if (sink->Close() < 0)
        return;
    dc->FillGeometry(path, brush);
}

} // namespace

PROGRESS_WND_METRICS GetProgressWndMetrics(unsigned dpiX, unsigned dpiY)
{
    PROGRESS_WND_METRICS m;
    m.margin = ScaleValue(6, dpiX);
    m.barRadius = ScaleValue(2, dpiX);
    m.cornerWidth = ScaleValue(5, dpiX);
    m.cornerHeight = ScaleValue(5, dpiY);
    return m;
}

CProgressWnd::~CProgressWnd()
{
    if (GetSafeHwnd() != 0)
        DestroyWindow();
    if (region)
        platform::DeleteObject(region);
}

bool CProgressWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    if (region) {
        platform::DeleteObject(region);
        region = nullptr;
    }
    shapeRect = {0, 0, placement.right - placement.left, placement.bottom - placement.top};
    const PROGRESS_WND_METRICS sizes =
        GetProgressWndMetrics(metrics ? metrics->dpiX : 96, metrics ? metrics->dpiY : 96);
    region = platform::CreateRoundRectRgn(0, 0, shapeRect.right + 1, shapeRect.bottom + 1, sizes.cornerWidth,
                                          sizes.cornerHeight);
    platform::SetWindowRgn(m_hWnd, region, false);
    platform::SetWindowPos(m_hWnd, 0, placement.left, placement.top, shapeRect.right, shapeRect.bottom,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    if (colorIndex != kBackgroundColor) {
        colorIndex = kBackgroundColor;
        Invalidate(false);
    }
    ShowTranslucent(m_hWnd);
    TakeSnapshot();
    m_timerSet = platform::SetTimer(m_hWnd, kTimerId, kTimerMilliseconds) != 0;
    return true;
}

void CProgressWnd::OnDestroyWnd()
{
    if (m_timerSet) {
        platform::KillTimer(m_hWnd, kTimerId);
        m_timerSet = false;
    }
    ResetProgress();
    CD2DBaseWnd::OnDestroyWnd();
}

void CProgressWnd::TakeSnapshot()
{
    m_snapshot = TakeProgressSnapshot();
    if (m_hWnd != 0 && platform::IsWindowVisible(m_hWnd))
        RedrawWnd(m_hWnd, true, nullptr, false);
}

RECT CProgressWnd::GetBarRect(int width, int height, unsigned dpiX) const
{
    const int margin = GetProgressWndMetrics(dpiX, dpiX).margin;
    return {margin, margin, ProgressBarRight(m_snapshot, width, margin), height - margin};
}

void CProgressWnd::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                  const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !scheme || static_cast<std::size_t>(kBarColor) >= scheme->entries.size())
        return;
    const unsigned dpiX = metrics ? metrics->dpiX : 96;
    const RECT bar = GetBarRect(width, height, dpiX);
    brush->SetColor(scheme->entries[kBarColor]);
    FillRoundedRect(dc, *brush, float(bar.left), float(bar.top), float(bar.right), float(bar.bottom),
                    float(GetProgressWndMetrics(dpiX, dpiX).barRadius));
}

void CProgressWnd::OnTimer(std::uintptr_t id)
{
    if (id != kTimerId)
        return;
    if (!IsProgressDone()) {
        TakeSnapshot();
        return;
    }
    const HWND owner = platform::GetWindow(m_hWnd, GW_OWNER);
    if (owner != 0)
        platform::EnableWindow(owner, true);
    DestroyWindow();
}

LRESULT CProgressWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        OnTimer(static_cast<std::uintptr_t>(wParam));
        return 0;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
