#include "uiframework/panel_host.h"

#include "foundation/diagnostics.h"
#include "platform/window/reparent.h"
#include "platform/window/window.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr UINT kHostStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Moves the window (with its z-order place when insertAfter is given) and repaints it at
// once when it shows.
void Put(HWND window, const RECT& r, HWND insertAfter = 0)
{
    const UINT flags = SWP_NOACTIVATE | (insertAfter ? 0 : SWP_NOZORDER);
    platform::SetWindowPos(window, insertAfter, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    if (platform::IsWindowVisible(window))
        RedrawWnd(window, true, nullptr, false);
}

SIZE WindowSize(HWND window)
{
    RECT r{};
    platform::GetWindowRect(window, r);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

CPanelHost::CPanelHost() = default;

CPanelHost::~CPanelHost()
{
    // The window goes while the host still answers for it (the bars let go of their panels
    // in OnDestroyWnd); a derived window that owns panels destroys it in its own destructor.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
    for (CDockableBar& bar : bars)
        bar.panel = nullptr;
}

bool CPanelHost::Create(UINT style, const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWndEx(style | kHostStyle, 0, rect, "PanelHost", parent, id);
}

bool CPanelHost::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    for (int side = kDockTop; side <= kDockRight; ++side)
        bars[side].Create(m_hWnd, kDockBarFirstId + side, side);
    if (!CreateCenterWnd())
        return false;
    CreatePanels();
    RecalcLayout();
    return true;
}

void CPanelHost::OnDestroyWnd()
{
    // The panels' windows go with the host's; the bars let go of them first.
    for (CDockableBar& bar : bars)
        bar.panel = nullptr;
    CD2DBaseWnd::OnDestroyWnd();
}

void CPanelHost::OnLayout(int /*width*/, int /*height*/, const UI_METRICS* /*metrics*/) { RecalcLayout(); }

CDockableBar* CPanelHost::GetBar(int side)
{
    return side >= kDockTop && side <= kDockRight ? &bars[side] : nullptr;
}

void CPanelHost::SetCenterWnd(platform::appkit::CWnd* window)
{
    centerWnd = window;
    RecalcLayout();
}

void CPanelHost::DockPanel(int side, CDockablePanel* panel, bool resizable)
{
    CDockableBar* bar = GetBar(side);
    if (!bar || !m_hWnd)
        return;
    if (panel) {
        if (panel->m_hWnd) {
            if (platform::GetParent(panel->m_hWnd) != m_hWnd)
                platform::SetParent(panel->m_hWnd, m_hWnd);
        } else if (!panel->Create(m_hWnd, side, resizable)) {
            return;
        }
    }
    CDockablePanel* previous = bar->SetPanel(panel);
    if (previous && previous != panel && previous->m_hWnd)
        platform::ShowWindow(previous->m_hWnd, SW_HIDE);
    if (bar->state == kBarDocked)
        bar->ShowPanel();
    else
        RecalcLayout();
}

void CPanelHost::ShowPanel(int side)
{
    if (CDockableBar* bar = GetBar(side))
        bar->ShowPanel();
}

void CPanelHost::HidePanel(int side)
{
    if (CDockableBar* bar = GetBar(side))
        bar->HidePanel();
}

void CPanelHost::RecalcLayout(bool /*now*/)
{
    if (!m_hWnd || !platform::IsWindow(m_hWnd) || layoutRunning)
        return;
    layoutRunning = 1;
    bool allBars = true;
    for (const CDockableBar& bar : bars)
        allBars = allBars && bar.m_hWnd;
    if (allBars) {
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        DOCK_LAYOUT_INPUT in;
        in.width = client.right;
        in.height = client.bottom;
        in.thickness = DockBarThickness(GetMetrics()->dpiX);
        for (int side = 0; side < kDockSideCount; ++side) {
            const CDockablePanel* panel = bars[side].panel;
            in.states[side] = bars[side].state;
            in.hasPanel[side] = panel && panel->m_hWnd;
            if (in.hasPanel[side])
                in.panelSizes[side] = WindowSize(panel->m_hWnd);
        }
        const DOCK_LAYOUT out = CalcDockLayout(in);
        for (int side = 0; side < kDockSideCount; ++side)
            Put(bars[side].m_hWnd, out.bars[side]);
        for (int side = 0; side < kDockSideCount; ++side)
            if (in.hasPanel[side])
                Put(bars[side].panel->m_hWnd, out.panels[side], bars[side].m_hWnd);
        if (centerWnd && centerWnd->m_hWnd)
            Put(centerWnd->m_hWnd, out.centre);
    }
    layoutRunning = 0;
}

LRESULT CPanelHost::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    CFunctionTimeCost timer("CVCTRL::CPanelHost::OnDPIChanged");
    const UI_METRICS* before = GetMetrics();
    layoutRunning = 1;
    const LRESULT handled = CD2DBaseWnd::WindowProc(WM_DPICHANGED, wParam, lParam);
    if (handled) {
        layoutRunning = 0;
        return handled;
    }
    dpiChanging = 1;
    for (CDockableBar& bar : bars)
        if (bar.panel && bar.panel->m_hWnd)
            bar.panel->RecalcSizeForDpi(before);
    layoutRunning = 0;
    RecalcLayout();
    dpiChanging = 0;
    return 0;
}

LRESULT CPanelHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->code == kNotifyPanelChanged && header->idFrom >= 1004 && header->idFrom <= 1007) {
            RecalcLayout();
            return 0;
        }
        break;
    }
    case WM_DPICHANGED: return OnDpiChanged(wParam, lParam);
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
