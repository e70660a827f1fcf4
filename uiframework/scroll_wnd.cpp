#include "uiframework/scroll_wnd.h"

#include <algorithm>
#include <cmath>

#include "uiframework/connected_ctrl.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr UINT kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::int64_t kScrollColor = 19;
constexpr std::intptr_t kTopHintId = 1000;
constexpr std::intptr_t kBottomHintId = 1001;
constexpr std::intptr_t kTailId = 1002;
constexpr std::intptr_t kContentId = 1003;
constexpr std::intptr_t kBarId = 1004;
constexpr std::intptr_t kFirstSectionId = 1000;

void Place(HWND window, int x, int y, int width, int height)
{
    if (window)
        platform::SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveOnly(HWND window, int x, int y)
{
    if (window)
        platform::SetWindowPos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const UI_METRICS* ParentMetrics(HWND parent)
{
    return GetDisplayContext(platform::appkit::CWnd::FromHandlePermanent(parent))->metrics;
}

} // namespace

// Hints and tail.

bool CScrollWnd_HintWnd::Create(int x, int width, bool top, HWND parent, std::intptr_t id)
{
    isTop = top ? 1 : 0;
    active = 1;
    const int height = ParentMetrics(parent)->ScaleY(6);
    return CreateWndEx(kChildStyle, 0, RECT{x, 0, x + width, height}, top ? "TopWnd" : "BottomWnd", parent, id);
}

bool CScrollWnd_HintWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    colorIndex = kScrollColor;
    return CD2DBaseWnd::OnInitWindow(metrics, scheme);
}

void CScrollWnd_HintWnd::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    const float w = float(width), h = float(height);
    const auto t = float(ScaledPixel(metrics->dpiY));
    brush->SetColor(SchemeColor(scheme, 28));
    if (isTop)
        dc->FillRectangle({0, h - t, w, h}, *brush);
    else
        dc->FillRectangle({0, 0, w, t}, *brush);
    if (!active)
        return;
    const int a = int(std::lround(0.4 * height)), b = int(std::lround(0.5 * height));
    const int x = int(std::lround(0.5 * width)) - a;
    const int y = isTop ? (height - b) / 2 : height - (height - b) / 2 - b;
    brush->SetColor(SchemeColor(scheme, 41));
    FillTriangle(dc, *brush, {float(x), float(y), float(x + 2 * a + 1), float(y + b)}, isTop ? 2 : 3);
}

bool CScrollWnd_TailWnd::Create(int x, int width, HWND parent, std::intptr_t id)
{
    const int height = 2 * ParentMetrics(parent)->margin;
    return CreateWndEx(kChildStyle | WS_VISIBLE, 0, RECT{x, 0, x + width, height}, "TailWnd", parent, id);
}

bool CScrollWnd_TailWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    colorIndex = kScrollColor;
    return CD2DBaseWnd::OnInitWindow(metrics, scheme);
}

// The scroll window.

bool CScrollWnd::Create(const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWndEx(kChildStyle | WS_VISIBLE, 0, rect, "ScrollWnd", parent, id);
}

int CScrollWnd::ContentWidth()
{
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    const UI_METRICS* m = GetMetrics();
    return client.right - m->smallGap - m->scrollBarWidth;
}

bool CScrollWnd::CreateContent()
{
    if (!content->CreatePanel(0, 0, ContentWidth(), m_hWnd, kContentId))
        return false;
    // The hints lie over the content.
    for (HWND hint : {topHint.m_hWnd, bottomHint.m_hWnd})
        if (hint)
            platform::SetWindowPos(hint, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    OnContentResized();
    return true;
}

bool CScrollWnd::SetContentWnd(CFixedHeightPanel* panel)
{
    if (!panel || panel->m_hWnd)
        return false;
    if (content && content->m_hWnd)
        content->DestroyWindow();
    content = panel;
    if (!m_hWnd)
        return true;
    return CreateContent();
}

bool CScrollWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kScrollColor;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    const int width = ContentWidth();
    if (!topHint.Create(0, width, true, m_hWnd, kTopHintId) || !bottomHint.Create(0, width, false, m_hWnd, kBottomHintId))
        return false;
    if (bottomHintPinned)
        platform::ShowWindow(bottomHint.m_hWnd, SW_SHOW);
    if (!tail.Create(0, width, m_hWnd, kTailId))
        return false;
    if (!bar.Create(kBarRight, RECT{client.right - metrics->scrollBarWidth, client.top, client.right, client.bottom},
                    m_hWnd, kBarId))
        return false;
    // A content given before the window was made (or whose window went with an earlier one).
    if (content && !content->m_hWnd && !CreateContent())
        return false;
    return true;
}

void CScrollWnd::OnLayout(int width, int height, const UI_METRICS* m)
{
    const int w = width - m->smallGap - m->scrollBarWidth;
    const int s6 = m->ScaleY(6);
    Place(bar.m_hWnd, width - m->scrollBarWidth, 0, m->scrollBarWidth, height);
    int contentBottom = 0, contentHeight = 0;
    if (content && content->m_hWnd) {
        const RECT r = RectInParent(content->m_hWnd);
        Place(content->m_hWnd, 0, r.top, w, r.bottom - r.top);
        contentBottom = r.bottom;
        contentHeight = r.bottom - r.top;
    }
    Place(tail.m_hWnd, 0, contentBottom, w, 2 * m->margin);
    Place(topHint.m_hWnd, 0, 0, w, s6);
    Place(bottomHint.m_hWnd, 0, height - s6, w, s6);
    if (bar.m_hWnd)
        bar.SetRange(contentHeight + 2 * m->margin, height);
}

void CScrollWnd::OnContentResized()
{
    if (!content || !content->m_hWnd)
        return;
    const UI_METRICS* m = GetMetrics();
    const RECT r = RectInParent(content->m_hWnd);
    Place(tail.m_hWnd, r.left, r.bottom, r.right - r.left, 2 * m->margin);
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    if (bar.m_hWnd)
        bar.SetRange((r.bottom - r.top) + 2 * m->margin, client.bottom);
}

void CScrollWnd::OnScroll()
{
    const int p = bar.position, total = bar.total, page = bar.page;
    if (content && content->m_hWnd) {
        MoveOnly(content->m_hWnd, 0, -p);
        const RECT r = RectInParent(content->m_hWnd);
        MoveOnly(tail.m_hWnd, r.left, r.bottom);
    } else {
        MoveOnly(tail.m_hWnd, 0, -p);
    }
    if (topHint.m_hWnd)
        platform::ShowWindow(topHint.m_hWnd, p > 0 ? SW_SHOW : SW_HIDE);
    const bool more = p + page < total;
    if (bottomHint.m_hWnd) {
        if (bottomHintPinned) {
            if (bottomHint.active != (more ? 1 : 0)) {
                bottomHint.active = more ? 1 : 0;
                RedrawWnd(bottomHint.m_hWnd, false, nullptr, false);
            }
        } else {
            platform::ShowWindow(bottomHint.m_hWnd, more ? SW_SHOW : SW_HIDE);
        }
    }
    if (content && content->m_hWnd)
        platform::UpdateWindow(content->m_hWnd);
}

bool CScrollWnd::PreTranslateMessage(platform::Message& message)
{
    if (message.message == WM_MOUSEWHEEL && bar.m_hWnd &&
        (message.window == m_hWnd || platform::IsChild(m_hWnd, message.window))) {
        platform::SendMessage(bar.m_hWnd, WM_MOUSEWHEEL, message.wParam, message.lParam);
        return true;
    }
    return CD2DBaseWnd::PreTranslateMessage(message);
}

LRESULT CScrollWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->code == kNotifyChildResized && header->idFrom == std::uintptr_t(kContentId)) {
            OnContentResized();
            return 0;
        }
        break;
    }
    case WM_VSCROLL: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (static_cast<HWND>(lParam) == bar.m_hWnd)
            OnScroll();
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

// The scrolling accordion.

bool CScrollAccordionPanelHost::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CScrollWnd::OnInitWindow(metrics, scheme))
        return false;
    if (content != &accordion)
        SetContentWnd(&accordion);
    return true;
}

std::int64_t CScrollAccordionPanelHost::AddSection(CSubPanel* panel, const char* title)
{
    if (!m_hWnd || !accordion.m_hWnd)
        return -1;
    const auto index = std::int64_t(accordion.sections.size());
    auto* section = new CAccordionTitlePanel;
    if (section->CreateSection(accordion.GetTotalHeight(), title, accordion.m_hWnd, kFirstSectionId + index) &&
        section->body.AddSubPanel(panel) >= 0) {
        RECT client{};
        platform::GetClientRect(accordion.m_hWnd, client);
        section->SetWidth(client.right);
        accordion.sections.push_back(section);
        accordion.Restack(index);
        if (accordion.multiExpand || index == 0)
            section->body.Expand();
        return index;
    }
    if (section->m_hWnd)
        section->DestroyWindow();
    delete section;
    return -1;
}

void CScrollAccordionPanelHost::ShowFirstSection()
{
    if (accordion.sections.empty())
        return;
    CAccordionTitlePanel* first = accordion.sections.front();
    if (!first->m_hWnd)
        return;
    if (first->body.collapsed)
        first->body.Expand();
    RECT r{};
    platform::GetWindowRect(first->m_hWnd, r);
    POINT top{r.left, r.top}, bottom{r.right, r.bottom};
    platform::ScreenToClient(m_hWnd, top);
    platform::ScreenToClient(m_hWnd, bottom);
    const int y0 = top.y, y1 = std::max(bottom.y, top.y + 1);
    int delta = 0;
    if (y1 > bar.page)
        delta = std::min(y0, y1 - bar.page);
    else if (y0 < 0)
        delta = y0;
    else
        return;
    bar.SetPos(bar.position + delta);
}

} // namespace CVCTRL
