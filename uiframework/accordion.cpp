#include "uiframework/accordion.h"

#include <algorithm>

#include "platform/gfx/text_flags.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr UINT kPanelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::intptr_t kBodyId = 1000;
constexpr std::intptr_t kSubPanelId = 1000;
constexpr std::uintptr_t kFirstSectionId = 1000;
constexpr std::uintptr_t kLastSectionId = 1100;
constexpr std::int64_t kSectionColor = 20;
constexpr std::int64_t kColumnColor = 19;
constexpr int kTitleFormat = 2;

const platform::appkit::NMHDR* Header(LPARAM lParam) { return reinterpret_cast<const platform::appkit::NMHDR*>(lParam); }

void Resize(HWND window, int width, int height)
{
    platform::SetWindowPos(window, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// The body.

bool CCollapsibleWnd::Create(int top, HWND parent)
{
    if (!platform::IsWindow(parent))
        return false;
    RECT rect{};
    platform::GetClientRect(parent, rect);
    rect.top = rect.bottom = top;
    return CreatePanelWnd(this, kPanelStyle, WS_EX_CONTROLPARENT, rect, "CollapsibleWnd", parent, kBodyId);
}

CSubPanel* CCollapsibleWnd::Current() const
{
    if (currentIndex < 0 || currentIndex >= std::int64_t(subPanels.size()))
        return nullptr;
    return subPanels[std::size_t(currentIndex)];
}

std::int64_t CCollapsibleWnd::AddSubPanel(CSubPanel* panel)
{
    if (!panel)
        return -1;
    if (auto at = std::find(subPanels.begin(), subPanels.end(), panel); at != subPanels.end()) {
        const auto index = std::int64_t(at - subPanels.begin());
        subPanels.erase(at);
        if (index == currentIndex)
            currentIndex = -1;
        else if (index < currentIndex)
            --currentIndex; // the current one keeps its place in the list
    }
    busy = 1;
    if (panel->m_hWnd)
        panel->DestroyWindow();
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    if (!m_hWnd || !panel->Create(0, GetMetrics()->lineWidth, client.right, m_hWnd)) {
        busy = 0;
        return -1;
    }
    if (currentIndex == -1)
        currentIndex = 0;
    const bool first = subPanels.empty();
    subPanels.push_back(panel);
    if (!first) {
        platform::ShowWindow(panel->m_hWnd, SW_HIDE);
        platform::EnableWindow(panel->m_hWnd, false);
    } else if (!collapsed) {
        Expand();
    }
    busy = 0;
    return std::int64_t(subPanels.size()) - 1;
}

void CCollapsibleWnd::Expand()
{
    CSubPanel* panel = Current();
    if (!m_hWnd || !panel || !panel->m_hWnd)
        return;
    const UI_METRICS* m = GetMetrics();
    const int t = ScaledPixel(m->dpiX);
    const RECT sub = RectInParent(panel->m_hWnd);
    const RECT own = RectInParent(m_hWnd);
    Resize(m_hWnd, own.right - own.left, (sub.bottom - sub.top) + 2 * t + m->lineWidth);
    platform::MoveWindow(panel->m_hWnd, sub.left, m->lineWidth, sub.right - sub.left, sub.bottom - sub.top, true);
    platform::ShowWindow(panel->m_hWnd, SW_SHOW);
    collapsed = 0;
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyBodyExpanded, nullptr);
}

void CCollapsibleWnd::Collapse()
{
    if (!m_hWnd)
        return;
    const RECT own = RectInParent(m_hWnd);
    Resize(m_hWnd, own.right - own.left, 0);
    if (CSubPanel* panel = Current(); panel && panel->m_hWnd)
        platform::ShowWindow(panel->m_hWnd, SW_HIDE);
    collapsed = 1;
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyBodyCollapsed, nullptr);
}

bool CCollapsibleWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    return CD2DBaseWnd::OnInitWindow(metrics, scheme) && splitLine.Create(0, m_hWnd);
}

LRESULT CCollapsibleWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        CSubPanel* panel = Current();
        if (panel && panel->m_hWnd) {
            LayoutSplitLine(&splitLine, nullptr);
            busy = 1;
            const RECT sub = RectInParent(panel->m_hWnd);
            Resize(panel->m_hWnd, LOWORD(static_cast<std::uintptr_t>(lParam)), sub.bottom - sub.top);
            busy = 0;
        }
        return result;
    }
    case WM_NOTIFY: {
        const auto* header = Header(lParam);
        if (header && header->code == kNotifyChildResized && header->idFrom == std::uintptr_t(kSubPanelId)) {
            CSubPanel* panel = Current();
            if (!busy && panel && panel->m_hWnd) {
                if (collapsed)
                    Collapse();
                else
                    Expand();
            }
            return 0;
        }
        break;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

// The section.

CAccordionTitlePanel::CAccordionTitlePanel() { colorIndex = kSectionColor; }

bool CAccordionTitlePanel::CreateSection(int top, const char* title, HWND parent, std::intptr_t id)
{
    if (!platform::IsWindow(parent))
        return false;
    const UI_METRICS* metrics = GetDisplayContext(CWnd::FromHandlePermanent(parent))->metrics;
    RECT rect{};
    platform::GetClientRect(parent, rect);
    rect.top = top;
    rect.bottom = top + metrics->titleHeight;
    return CreatePanelWnd(this, kPanelStyle, WS_EX_CONTROLPARENT, rect, title ? title : "CAccordionTitlePanel",
                          parent, id);
}

bool CAccordionTitlePanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    return CFixedHeightPanel::OnInitWindow(metrics, scheme) && body.Create(metrics->titleHeight, m_hWnd);
}

void CAccordionTitlePanel::OnLayout(int width, int /*height*/, const UI_METRICS* m)
{
    const int t = ScaledPixel(m->dpiX);
    const int f = m->margin + t;
    titleRect = {t, 2 * t, width - t, m->titleHeight};
    const bool closed = body.collapsed != 0;
    arrowRect.width = m->ScaleY(closed ? 8 : 10);
    arrowRect.height = m->ScaleY(closed ? 10 : 8);
    arrowRect.x = width - arrowRect.width - f;
    arrowRect.y = t + (m->titleHeight - arrowRect.height) / 2;
    textRect = {t, 0, arrowRect.x + arrowRect.width - m->margin - m->ScaleY(10), m->titleHeight};
    if (body.m_hWnd) {
        const RECT b = RectInParent(body.m_hWnd);
        platform::MoveWindow(body.m_hWnd, t, b.top, width - 2 * t, b.bottom - b.top, true);
    }
}

void CAccordionTitlePanel::FitToBody()
{
    if (!m_hWnd || !body.m_hWnd)
        return;
    const UI_METRICS* m = GetMetrics();
    const RECT b = RectInParent(body.m_hWnd);
    platform::MoveWindow(body.m_hWnd, b.left, m->titleHeight, b.right - b.left, b.bottom - b.top, true);
    const RECT own = RectInParent(m_hWnd);
    Resize(m_hWnd, own.right - own.left, m->titleHeight + (b.bottom - b.top) + m->ScaleY(2));
    // The arrow turns even when the height happens to stay.
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    OnLayout(client.right, client.bottom, m);
    RedrawWnd(m_hWnd, false, nullptr, false);
}

void CAccordionTitlePanel::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                          const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CFixedHeightPanel::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    FillFrameRects(this, dc, width, height, SchemeColor(scheme, 19), SchemeColor(scheme, std::size_t(colorIndex)));
    const ColorF color = SchemeColor(scheme, titleHot ? 42 : 41);
    brush->SetColor(color);
    const std::string title = GetWindowText();
    DrawTextInRect(titleText, dc, title.c_str(), kTitleFormat, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                   {float(textRect.left), float(textRect.top), float(textRect.right), float(textRect.bottom)},
                   brush.get(), metrics, scheme);
    brush->SetColor(color);
    const platform::gfx::RectF arrow{float(arrowRect.x), float(arrowRect.y), float(arrowRect.x + arrowRect.width),
                                     float(arrowRect.y + arrowRect.height)};
    FillTriangle(dc, *brush, arrow, body.collapsed ? 0 : 3);
}

void CAccordionTitlePanel::RedrawTitle() { RedrawWnd(m_hWnd, false, &titleRect, false); }

LRESULT CAccordionTitlePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_MOUSEMOVE: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        if (!titlePressed) {
            const std::int32_t hot = Contains(titleRect, point) ? 1 : 0;
            if (hot != titleHot) {
                titleHot = hot;
                RedrawTitle();
            }
        }
        return result;
    }
    case WM_MOUSELEAVE: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        mouseInside = 0;
        titleHot = 0;
        lastMousePos = {INT_MAX, INT_MAX};
        RedrawTitle();
        return result;
    }
    case WM_LBUTTONDOWN: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        if (Contains(titleRect, point)) {
            titlePressed = 1;
            platform::SetCapture(m_hWnd);
        }
        return result;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        if (titlePressed) {
            titlePressed = 0;
            if (platform::GetCapture() == m_hWnd)
                platform::ReleaseCapture();
            if (Contains(titleRect, point)) {
                if (body.collapsed)
                    body.Expand();
                else
                    body.Collapse();
            } else {
                RedrawTitle();
            }
        }
        return result;
    }
    case WM_CAPTURECHANGED: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        titlePressed = 0;
        RedrawTitle();
        return result;
    }
    case WM_NOTIFY: {
        const auto* header = Header(lParam);
        if (header && header->idFrom == std::uintptr_t(kBodyId) &&
            (header->code == kNotifyBodyExpanded || header->code == kNotifyBodyCollapsed)) {
            FitToBody();
            SendNotify(m_hWnd, platform::GetParent(m_hWnd),
                       header->code == kNotifyBodyExpanded ? kNotifySectionExpanded : kNotifySectionCollapsed, nullptr);
            return 0;
        }
        break;
    }
    default: break;
    }
    return CFixedHeightPanel::WindowProc(message, wParam, lParam);
}

// The column.

CAccordionPanelHost::~CAccordionPanelHost()
{
    // While this object is whole, so that its sections are deleted with the window.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        DestroyWindow();
}

int CAccordionPanelHost::GetTotalHeight() const
{
    int total = 0;
    for (const CAccordionTitlePanel* section : sections)
        if (section->m_hWnd) {
            const RECT r = RectInParent(section->m_hWnd);
            total += r.bottom - r.top;
        }
    return total;
}

void CAccordionPanelHost::Restack(std::int64_t index)
{
    if (!m_hWnd)
        return;
    int y = 0;
    if (index >= 0 && index < std::int64_t(sections.size()) && sections[std::size_t(index)]->m_hWnd)
        y = RectInParent(sections[std::size_t(index)]->m_hWnd).bottom;
    for (std::size_t i = std::size_t(std::max<std::int64_t>(index + 1, 0)); i < sections.size(); ++i) {
        CAccordionTitlePanel* section = sections[i];
        if (!section->m_hWnd)
            continue;
        const RECT r = RectInParent(section->m_hWnd);
        platform::SetWindowPos(section->m_hWnd, 0, r.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        y += r.bottom - r.top;
    }
    const RECT own = RectInParent(m_hWnd);
    Resize(m_hWnd, own.right - own.left, y);
}

void CAccordionPanelHost::OnLayout(int width, int height, const UI_METRICS* /*metrics*/)
{
    const int total = GetTotalHeight();
    if (height == total) {
        for (CAccordionTitlePanel* section : sections)
            section->SetWidth(width);
    } else {
        Resize(m_hWnd, width, total);
    }
    if (IsDpiChanging(m_hWnd)) {
        for (CAccordionTitlePanel* section : sections)
            if (CSubPanel* panel = section->body.Current(); panel && panel->m_hWnd)
                platform::PostMessage(panel->m_hWnd, kMsgSubPanelClose, 0, 0);
    }
}

bool CAccordionPanelHost::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CFixedHeightPanel::OnInitWindow(metrics, scheme))
        return false;
    if (colorIndex != kColumnColor) {
        colorIndex = kColumnColor;
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    platform::SetWindowText(m_hWnd, "AccordionPanelHost");
    return true;
}

void CAccordionPanelHost::OnDestroyWnd()
{
    for (CAccordionTitlePanel* section : sections) {
        if (section->m_hWnd)
            section->DestroyWindow();
        delete section;
    }
    sections.clear();
    CFixedHeightPanel::OnDestroyWnd();
}

LRESULT CAccordionPanelHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* header = Header(lParam);
        if (header && header->idFrom >= kFirstSectionId && header->idFrom <= kLastSectionId &&
            (header->code == kNotifySectionExpanded || header->code == kNotifySectionCollapsed)) {
            const auto index = std::int64_t(header->idFrom - kFirstSectionId);
            if (header->code == kNotifySectionExpanded && !multiExpand) {
                for (std::size_t i = 0; i < sections.size(); ++i)
                    if (std::int64_t(i) != index && !sections[i]->body.collapsed)
                        sections[i]->body.Collapse();
            }
            Restack(index);
            return 0;
        }
    }
    return CFixedHeightPanel::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
