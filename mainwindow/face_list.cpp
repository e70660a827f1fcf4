#include "mainwindow/face_list.h"

#include <algorithm>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "platform/window/message_box_flags.h"
#include "uiframework/panel_geometry.h"

namespace {

constexpr std::int64_t kListColor = 19;
constexpr UINT kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr RECT kHidden{-100, -100, 0, 0};
constexpr int kUpGlyph = 2;
constexpr int kDownGlyph = 3;
constexpr int kKeyPointStep = 1;

void Place(HWND window, int x, int y, int width, int height)
{
    if (window)
        platform::MoveWindow(window, x, y, width, height, true);
}

} // namespace

// ---- the scrolling list ----

CThumbList::CThumbList() : m_up(kUpGlyph), m_down(kDownGlyph) {}

bool CThumbList::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kListColor;
    m_up.Create("", kHidden, m_hWnd, kUpId);
    m_down.Create("", kHidden, m_hWnd, kDownId);
    m_offset = 0;
    const FACE_LIST_GEOMETRY g = FaceListGeometry(metrics);
    m_thumbs.CreateWnd(kChildStyle, RECT{0, g.row, g.cell, g.row}, "", m_hWnd, kStripId);
    m_thumbs.FitToFaceCount();
    return true;
}

void CThumbList::OnLayout(int /*width*/, int height, const CVCTRL::UI_METRICS* metrics)
{
    if (CVCTRL::IsDpiChanging(m_hWnd))
        m_thumbs.FitToFaceCount();
    const FACE_LIST_GEOMETRY g = FaceListGeometry(metrics);
    Place(m_up.m_hWnd, 0, 0, g.cell, g.row);
    Place(m_down.m_hWnd, 0, height - g.row, g.cell, g.row);
    const int stripHeight = m_thumbs.m_hWnd ? CVCTRL::RectInParent(m_thumbs.m_hWnd).bottom -
                                                  CVCTRL::RectInParent(m_thumbs.m_hWnd).top
                                            : 0;
    const FACE_LIST_LAYOUT layout = FaceListLayout(g, m_offset, stripHeight, height);
    if (layout.offset != m_offset) {
        m_offset = layout.offset;
        MoveStrip();
    }
    if (m_up.m_hWnd)
        platform::ShowWindow(m_up.m_hWnd, layout.showUp ? SW_SHOW : SW_HIDE);
    if (m_down.m_hWnd)
        platform::ShowWindow(m_down.m_hWnd, layout.showDown ? SW_SHOW : SW_HIDE);
}

LRESULT CThumbList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kUpId) {
            ScrollUp();
            return 0;
        }
        if (LOWORD(wParam) == kDownId) {
            ScrollDown();
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        CBaseWnd::WindowProc(message, wParam, lParam);
        // One step a message, whatever the delta.
        const auto delta = static_cast<std::int16_t>(HIWORD(wParam));
        if (delta > 0 && m_up.m_hWnd && platform::IsWindowVisible(m_up.m_hWnd))
            ScrollUp();
        else if (delta < 0 && m_down.m_hWnd && platform::IsWindowVisible(m_down.m_hWnd))
            ScrollDown();
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->code == CVCTRL::kNotifyChildResized && header->idFrom == std::uintptr_t(kStripId)) {
            if (created)
                Relayout();
            return 0;
        }
        break;
    }
    default: break;
    }
    return CBaseWnd::WindowProc(message, wParam, lParam);
}

void CThumbList::ScrollUp()
{
    if (m_offset >= 0)
        return;
    m_offset = FaceListScrollUp(FaceListGeometry(GetMetrics()), m_offset);
    MoveStrip();
    Relayout();
}

void CThumbList::ScrollDown()
{
    if (!m_thumbs.m_hWnd)
        return;
    const RECT strip = CVCTRL::RectInParent(m_thumbs.m_hWnd);
    const int next = FaceListScrollDown(FaceListGeometry(GetMetrics()), m_offset, strip.bottom - strip.top,
                                        clientSize.cy);
    if (next == m_offset)
        return;
    m_offset = next;
    MoveStrip();
    Relayout();
}

void CThumbList::MoveStrip()
{
    if (!m_thumbs.m_hWnd)
        return;
    const FACE_LIST_GEOMETRY g = FaceListGeometry(GetMetrics());
    platform::SetWindowPos(m_thumbs.m_hWnd, 0, 0, g.row + m_offset, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CThumbList::Relayout() { OnLayout(clientSize.cx, clientSize.cy, GetMetrics()); }

// ---- the panel ----

int CLeftPanel::GetDefaultSize(const CVCTRL::UI_METRICS* metrics)
{
    return FaceListPanelWidth(FaceListGeometry(metrics));
}

bool CLeftPanel::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CDockablePanel::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kListColor;
    const localization::dictionary& texts = localization::GetDictionary();
    m_add.Create(texts.GetText("IDS_ADD"), kHidden, m_hWnd, kAddId);
    m_delete.Create(texts.GetText("IDS_DELETE"), kHidden, m_hWnd, kDeleteId);
    m_list.CreateWnd(kChildStyle, kHidden, "", m_hWnd, kListId);
    m_list.m_thumbs.FitToFaceCount();
    return true;
}

void CLeftPanel::OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics)
{
    CDockablePanel::OnLayout(width, height, metrics);
    const FACE_LIST_GEOMETRY g = FaceListGeometry(metrics);
    const int m = g.margin, b = g.button, gap = g.gap;
    Place(m_add.m_hWnd, m, m, width - 2 * m, b);
    Place(m_delete.m_hWnd, m, m + b + gap, width - 2 * m, b);
    const int top = m + 2 * (b + gap);
    Place(m_list.m_hWnd, m, top, g.cell, std::max(height - top, 0));
}

LRESULT CLeftPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kAddId) {
        // Back to placing key points, where a face is added by hand.
        if (CMVMorvaneApp* app = GetMorvaneApp())
            app->GoToStep(kKeyPointStep);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kDeleteId) {
        OnDeleteFace();
        return 0;
    }
    return CDockablePanel::WindowProc(message, wParam, lParam);
}

void CLeftPanel::OnDeleteFace()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app)
        return;
    const char* question = localization::GetDictionary().GetText("IDS_MSG_DELETE_FACE");
    if (app->ShowMessage(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        app->DeleteCurrentFace();
}
