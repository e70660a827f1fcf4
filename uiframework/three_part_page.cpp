#include "uiframework/three_part_page.h"

#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr std::intptr_t kTopPartId = 1000;
constexpr std::intptr_t kBottomPartId = 1001;
constexpr std::intptr_t kScrollPartId = 1002;

} // namespace

CDockablePanelChild_3Part::CDockablePanelChild_3Part(bool multiExpand, bool bottomHintPinned)
{
    scrollPart.accordion.multiExpand = multiExpand ? 1 : 0;
    scrollPart.bottomHintPinned = bottomHintPinned ? 1 : 0;
}

bool CDockablePanelChild_3Part::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CDockablePanelChild::OnInitWindow(metrics, scheme))
        return false;
    if (colorIndex != 19) {
        colorIndex = 19;
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    scrollPart.Create(client, m_hWnd, kScrollPartId);
    topPart.Create(0, 0, client.right, m_hWnd, kTopPartId);
    bottomPart.Create(0, 0, client.right, m_hWnd, kBottomPartId);
    return true;
}

void CDockablePanelChild_3Part::OnInitLayout(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CDockablePanelChild::OnInitLayout(metrics, scheme);
}

void CDockablePanelChild_3Part::FitScrollPart()
{
    if (!scrollPart.m_hWnd)
        return;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    const int top = topPart.m_hWnd ? RectInParent(topPart.m_hWnd).bottom : 0;
    const int bottom = bottomPart.m_hWnd ? RectInParent(bottomPart.m_hWnd).top : client.bottom;
    const RECT r = RectInParent(scrollPart.m_hWnd);
    platform::SetWindowPos(scrollPart.m_hWnd, 0, r.left, top, r.right - r.left, std::max(0, bottom - top),
                           SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDockablePanelChild_3Part::OnLayout(int width, int height, const UI_METRICS* /*metrics*/)
{
    if (topPart.m_hWnd)
        topPart.SetWidth(width);
    if (bottomPart.m_hWnd) {
        bottomPart.SetWidth(width);
        const RECT r = RectInParent(bottomPart.m_hWnd);
        platform::SetWindowPos(bottomPart.m_hWnd, 0, r.left, height - (r.bottom - r.top), 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (scrollPart.m_hWnd) {
        const int top = topPart.m_hWnd ? RectInParent(topPart.m_hWnd).bottom : 0;
        const int bottom = bottomPart.m_hWnd ? RectInParent(bottomPart.m_hWnd).top : height;
        const RECT r = RectInParent(scrollPart.m_hWnd);
        platform::SetWindowPos(scrollPart.m_hWnd, 0, r.left, top, width, std::max(0, bottom - top),
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CDockablePanelChild_3Part::OnChildResized(const platform::appkit::NMHDR* header)
{
    if (header->idFrom == std::uintptr_t(kBottomPartId) && bottomPart.m_hWnd) {
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        const RECT r = RectInParent(bottomPart.m_hWnd);
        platform::SetWindowPos(bottomPart.m_hWnd, 0, r.left, client.bottom - (r.bottom - r.top), 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitScrollPart();
    return 0;
}

LRESULT CDockablePanelChild_3Part::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->code == kNotifyChildResized &&
            (header->idFrom == std::uintptr_t(kTopPartId) || header->idFrom == std::uintptr_t(kBottomPartId)))
            return OnChildResized(header);
    }
    return CDockablePanelChild::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
