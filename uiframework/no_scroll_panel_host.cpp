#include "uiframework/no_scroll_panel_host.h"

#include <algorithm>

#include "uiframework/accordion.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr std::uintptr_t kFirstPanelId = 1000;
constexpr std::uintptr_t kLastPanelId = 1100;

} // namespace

CNoScrollPanelHost::~CNoScrollPanelHost()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CNoScrollPanelHost::Create(int x, int y, int width, HWND parent, std::intptr_t id)
{
    return CreateWndEx(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, RECT{x, y, x + width, y},
                       "NoScrollPanelHost", parent, id);
}

int CNoScrollPanelHost::PanelWidth()
{
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    const UI_METRICS* m = GetMetrics();
    return client.right - m->scrollBarWidth - m->smallGap;
}

bool CNoScrollPanelHost::AddPanel(CFixedHeightPanel* panel)
{
    if (panel && std::find(panels.begin(), panels.end(), panel) != panels.end())
        return true;
    if (!panel || panel->m_hWnd)
        return false;
    panels.push_back(panel);
    if (m_hWnd)
        panel->CreatePanel(0, 0, PanelWidth(), m_hWnd, nextId++);
    return true;
}

bool CNoScrollPanelHost::ReplacePanels(CFixedHeightPanel* panel)
{
    for (CFixedHeightPanel* old : panels)
        if (old->m_hWnd)
            old->DestroyWindow();
    panels.clear();
    // The ids of the panels that went are free again, so repeated replacing never runs past
    // the ids whose notifications are heard.
    nextId = int(kFirstPanelId);
    if (m_hWnd) {
        // An empty column is zero high.
        const RECT own = RectInParent(m_hWnd);
        platform::SetWindowPos(m_hWnd, 0, 0, 0, own.right - own.left, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return AddPanel(panel);
}

void CNoScrollPanelHost::SetWidth(int width)
{
    if (!m_hWnd)
        return;
    const RECT own = RectInParent(m_hWnd);
    if (own.right - own.left == width)
        return;
    platform::SetWindowPos(m_hWnd, 0, 0, 0, width, own.bottom - own.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CNoScrollPanelHost::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = 19;
    if (!placeHolder.Create(kBarRight, m_hWnd))
        return false;
    nextId = int(kFirstPanelId);
    const int width = PanelWidth();
    for (CFixedHeightPanel* panel : panels)
        if (!panel->m_hWnd)
            panel->CreatePanel(0, 0, width, m_hWnd, nextId++);
    return true;
}

void CNoScrollPanelHost::Stack()
{
    int y = 0;
    for (CFixedHeightPanel* panel : panels) {
        if (!panel->m_hWnd)
            continue;
        const RECT r = RectInParent(panel->m_hWnd);
        platform::SetWindowPos(panel->m_hWnd, 0, r.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        y += r.bottom - r.top;
    }
    const RECT own = RectInParent(m_hWnd);
    platform::SetWindowPos(m_hWnd, 0, 0, 0, own.right - own.left, y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CNoScrollPanelHost::OnLayout(int width, int /*height*/, const UI_METRICS* m)
{
    placeHolder.Reposition();
    const int panelWidth = width - m->scrollBarWidth - m->smallGap;
    for (CFixedHeightPanel* panel : panels) {
        if (!panel->m_hWnd)
            continue;
        const RECT r = RectInParent(panel->m_hWnd);
        platform::SetWindowPos(panel->m_hWnd, 0, 0, r.top, panelWidth, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!IsDpiChanging(m_hWnd))
        return;
    for (CFixedHeightPanel* panel : panels) {
        if (!panel->m_hWnd)
            continue;
        if (auto* section = dynamic_cast<CAccordionTitlePanel*>(panel)) {
            if (CSubPanel* current = section->body.Current(); current && current->m_hWnd)
                platform::PostMessage(current->m_hWnd, kMsgSubPanelClose, 0, 0);
        } else {
            const RECT r = RectInParent(panel->m_hWnd);
            platform::SetWindowPos(panel->m_hWnd, 0, 0, 0, r.right - r.left, panel->GetHeight(m),
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void CNoScrollPanelHost::OnDestroyWnd()
{
    panels.clear();
    CD2DBaseWnd::OnDestroyWnd();
}

LRESULT CNoScrollPanelHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->code == kNotifyChildResized && header->idFrom >= kFirstPanelId &&
            header->idFrom <= kLastPanelId) {
            Stack();
            return 0;
        }
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
