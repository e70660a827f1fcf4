#include "mainwindow/bottom_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/morvane_app.h"
#include "platform/window/window.h"

using namespace CVCTRL;

std::int32_t BottomPanelStoredHeight(int height, unsigned dpiY)
{
    const unsigned dpi = std::max(dpiY, 1u);
    const double at96 = std::round(std::abs(static_cast<double>(height)) * 96.0 / dpi);
    const double value = height < 0 ? -at96 : at96;
    return static_cast<std::int32_t>(std::clamp(value, double(CBottomPanel::kMinHeight),
                                                double(CBottomPanel::kMaxHeight)));
}

RECT BottomPanelBrowserRect(int width, int height, const UI_METRICS& metrics)
{
    const int f = static_cast<int>(std::nearbyint(metrics.dpiY / 96.0)) + metrics.borderWidth;
    const int t = metrics.ScaleX(CBottomPanel::kDockBarThickness);
    const int x = t - f;
    return RECT{x, f, x + std::max(width - 2 * x, 0), f + std::max(height - f, 0)};
}

CBottomPanel::CBottomPanel()
{
    minTrackSize.y = kMinHeight;
    maxTrackSize.y = kMaxHeight;
}

bool CBottomPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CDockablePanel::OnInitWindow(metrics, scheme))
        return false;
    if (const CMVMorvaneApp* app = GetMorvaneApp())
        m_height = std::clamp(app->m_bottomPanelHeight, kMinHeight, kMaxHeight);
    platform::SetWindowPos(m_hWnd, 0, 0, 0, 1, metrics->ScaleY(m_height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_photoBrowser.Create({-100, -100, 0, 0}, m_hWnd, kPhotoBrowserId))
        return false;
    fontIndex = 2;
    return true;
}

void CBottomPanel::OnLayout(int width, int height, const UI_METRICS* metrics)
{
    if (!metrics)
        return;
    m_height = BottomPanelStoredHeight(height, metrics->dpiY);
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->m_bottomPanelHeight = m_height;
    if (!m_photoBrowser.m_hWnd)
        return;
    const RECT r = BottomPanelBrowserRect(width, height, *metrics);
    platform::MoveWindow(m_photoBrowser.m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
}
