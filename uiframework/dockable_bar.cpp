#include "uiframework/dockable_bar.h"

#include "platform/appkit/app.h"
#include "platform/window/window.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/panel_host.h"

namespace CVCTRL {

namespace {

constexpr UINT kBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::int64_t kBarColor = 18;
constexpr std::size_t kArrowColor = 2;
constexpr std::size_t kHotArrowColor = 42;
constexpr std::size_t kSeparatorColor = 27;

bool HasVisibleStyle(HWND window) { return platform::GetWindowLongPtr(window, GWL_STYLE) & WS_VISIBLE; }

bool InWindow(HWND window, POINT screen)
{
    RECT r{};
    return window && platform::GetWindowRect(window, r) && Contains(r, screen);
}

} // namespace

CDockableBar::CDockableBar() { colorIndex = kBarColor; }

bool CDockableBar::Create(HWND parent, std::intptr_t id, int newSide)
{
    if (newSide < kDockTop || newSide > kDockRight)
        return false;
    static const char* const kNames[] = {"TopBar", "BottomBar", "LeftBar", "RightBar"};
    colorIndex = kBarColor;
    // The side decides the drawing from the first paint on.
    const std::int32_t oldSide = side;
    side = newSide;
    if (!CreateWndEx(kBarStyle, 0, {0, 0, 1, 1}, kNames[newSide], parent, id)) {
        side = oldSide;
        return false;
    }
    return true;
}

CDockablePanel* CDockableBar::SetPanel(CDockablePanel* newPanel)
{
    if (newPanel == panel)
        return panel;
    CDockablePanel* previous = panel;
    panel = newPanel;
    if (panel && panel->m_hWnd && m_hWnd)
        platform::SetWindowPos(panel->m_hWnd, m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Redraw();
    return previous;
}

void CDockableBar::ShowPanel()
{
    if (!panel || !panel->m_hWnd)
        return;
    state = kBarDocked;
    if (HasVisibleStyle(panel->m_hWnd))
        SendNotify(panel->m_hWnd, platform::GetParent(m_hWnd), kNotifyPanelChanged, nullptr);
    else
        platform::ShowWindow(panel->m_hWnd, SW_SHOW);
    Redraw();
}

void CDockableBar::HidePanel()
{
    if (!panel || !panel->m_hWnd)
        return;
    state = kBarHidden;
    platform::ShowWindow(panel->m_hWnd, SW_HIDE);
    Redraw();
    auto* host = dynamic_cast<CPanelHost*>(CWnd::FromHandlePermanent(platform::GetParent(m_hWnd)));
    if (!host)
        return;
    if (host->centerWnd && host->centerWnd->m_hWnd)
        RedrawWnd(host->centerWnd->m_hWnd, false, nullptr, false);
    host->FocusDefaultCtrl();
}

void CDockableBar::Redraw()
{
    if (m_hWnd)
        RedrawWnd(m_hWnd, false, nullptr, false);
}

DOCK_BAR_INPUT CDockableBar::ReadInput()
{
    DOCK_BAR_INPUT in;
    const HWND panelWnd = panel ? panel->m_hWnd : 0;
    in.hasPanel = panelWnd != 0;
    if (platform::appkit::CWnd* main = platform::appkit::AfxGetMainWnd())
        in.mainWindowActive = main->m_hWnd && platform::GetActiveWindow() == main->m_hWnd;
    if (panelWnd) {
        const HWND capture = platform::GetCapture();
        in.captureInPanel = capture && (capture == panelWnd || platform::IsChild(panelWnd, capture));
        POINT cursor{};
        platform::GetCursorPos(cursor);
        in.cursorInBarOrPanel = InWindow(m_hWnd, cursor) || InWindow(panelWnd, cursor);
        in.splitterDragging = panel->dragging != 0;
    }
    return in;
}

void CDockableBar::Apply(const DOCK_BAR_STEP& step)
{
    switch (step.action) {
    case DockBarAction::Dock: ShowPanel(); break;
    case DockBarAction::Hide: HidePanel(); break;
    case DockBarAction::ShowTemporarily:
        state = step.state;
        platform::ShowWindow(panel->m_hWnd, SW_SHOW);
        Redraw();
        break;
    case DockBarAction::None: break;
    }
    if (step.startTimer)
        platform::SetTimer(m_hWnd, kDockBarTimer, kDockBarTimerMilliseconds);
    if (step.killTimer)
        platform::KillTimer(m_hWnd, kDockBarTimer);
}

void CDockableBar::OnMouseEnter(WPARAM /*keys*/, POINT /*point*/)
{
    Redraw();
    Apply(StepDockBar(state, DockBarEvent::MouseEnter, ReadInput()));
}

void CDockableBar::OnLButtonDown() { Apply(StepDockBar(state, DockBarEvent::Click, ReadInput())); }

void CDockableBar::OnTimer(std::uintptr_t id)
{
    if (id == kDockBarTimer)
        Apply(StepDockBar(state, DockBarEvent::Timer, ReadInput()));
}

void CDockableBar::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                  const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    if (panel) {
        const DOCK_BAR_ARROW arrow = DockBarArrow(side, state, width, height);
        brush->SetColor(SchemeColor(scheme, IsHot() ? kHotArrowColor : kArrowColor));
        FillTriangle(dc, *brush,
                     {float(arrow.rect.left), float(arrow.rect.top), float(arrow.rect.right), float(arrow.rect.bottom)},
                     arrow.direction);
    }
    brush->SetColor(SchemeColor(scheme, kSeparatorColor));
    for (const RECT& r : DockBarSeparators(side, state, width, height, DockBarThickness(metrics->dpiX),
                                           ScaledPixel(metrics->dpiX), metrics->borderWidth))
        dc->FillRectangle({float(r.left), float(r.top), float(r.right), float(r.bottom)}, *brush);
}

LRESULT CDockableBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The framework's handling gives the focus to the bar or its default control first.
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnLButtonDown();
        return result;
    }
    case WM_TIMER: OnTimer(static_cast<std::uintptr_t>(wParam)); return 0;
    case WM_MOUSELEAVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        Redraw();
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
