#include "imageview/image_display_area.h"

#include <algorithm>

#include "foundation/diagnostics.h"
#include "foundation/dictionary.h"
#include "uiframework/connected_ctrl.h"

namespace CVCTRL {

namespace {

constexpr UINT kAreaStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::size_t kLineColor = 27;
constexpr int kTagAfterSide = 1;
constexpr int kTagBeforeSideLeftRight = 0;
constexpr int kTagBeforeSideTopBottom = 1;

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

bool IsLiveWindow(const platform::appkit::CWnd& window) { return window.m_hWnd && platform::IsWindow(window.m_hWnd); }

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window)
{
    RECT r{};
    platform::GetWindowRect(window, r);
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    const HWND parent = platform::GetParent(window);
    platform::ScreenToClient(parent, topLeft);
    platform::ScreenToClient(parent, bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

} // namespace

CImageDisplayArea::CImageDisplayArea() = default;

CImageDisplayArea::~CImageDisplayArea()
{
    // The bar first (it follows the after view), then the views, then the area itself.
    if (IsLiveWindow(m_bar))
        m_bar.DestroyWindow();
    if (IsLiveWindow(m_afterView))
        m_afterView.DestroyWindow();
    if (IsLiveWindow(m_beforeView))
        m_beforeView.DestroyWindow();
    if (m_hWnd && platform::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CImageDisplayArea::Create(const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWndEx(kAreaStyle, 0, rect, "ImageDisplayArea", parent, id);
}

bool CImageDisplayArea::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    // Placed by the layout.
    const RECT parked{-100, -100, 0, 0};
    if (!m_afterView.Create(parked, m_hWnd, kIdaAfterViewId) || !m_beforeView.Create(parked, m_hWnd, kIdaBeforeViewId))
        return false;
    m_beforeView.focusable = 0;
    m_bar.Create(m_hWnd, kIdaBarId);
    LinkViews();

    const bool rebound = m_bar.m_view != &m_afterView;
    m_bar.m_view = &m_afterView;
    m_bar.m_showBeforeButton.m_targetView = &m_afterView;
    if (rebound && IsLiveWindow(m_afterView)) {
        m_afterView.NotifyNavigators(kNaviUpdated);
        m_afterView.NotifyNavigators(kNaviViewChanged);
    }
    if (m_layout != kIdaSingle)
        ApplyLayout(kIdaSingle);
    return true;
}

void CImageDisplayArea::LinkViews()
{
    if (m_beforeView.m_linking)
        return;
    m_beforeView.m_linking = 1;
    m_beforeView.m_linkedView = &m_afterView;
    m_afterView.LinkView(&m_beforeView);
    m_beforeView.m_linking = 0;
}

CImageDisplayArea::PLACEMENT CImageDisplayArea::Place(int layout, int cx, int cy, const UI_METRICS* metrics,
                                                      bool withBar)
{
    PLACEMENT place;
    const int u = ScaledPixel(metrics->dpiX);
    place.barTop = withBar ? cy - IdaBarHeight(metrics) : -1;
    const int h = std::max(0, place.barTop - 3 * u);
    const auto set = [](int* r, int x, int y, int w, int hh) {
        r[0] = x;
        r[1] = y;
        r[2] = std::max(0, w);
        r[3] = std::max(0, hh);
    };
    switch (layout) {
    case kIdaSingle: set(place.after, 0, 0, cx, h); break;
    case kIdaLeftRight: {
        const int w = (cx - 3 * u) / 2;
        set(place.before, 0, 0, w, h);
        set(place.after, cx - w, 0, w, h);
        break;
    }
    case kIdaTopBottom: {
        const int v = (h - 3 * u) / 2;
        set(place.before, 0, 0, cx, v);
        set(place.after, 0, h - v, cx, v);
        break;
    }
    default: break;
    }
    return place;
}

void CImageDisplayArea::OnLayout(int cx, int cy, const UI_METRICS* metrics)
{
    if (!metrics)
        return;
    const int centerX = m_afterView.m_centerX, centerY = m_afterView.m_centerY;
    const bool withBar = IsLiveWindow(m_bar);
    const PLACEMENT place = Place(m_layout, cx, cy, metrics, withBar);
    if (withBar)
        platform::MoveWindow(m_bar.m_hWnd, 0, place.barTop, cx, cy - place.barTop, true);
    if (m_layout >= kIdaSingle && m_layout <= kIdaTopBottom) {
        if (m_layout != kIdaSingle && IsLiveWindow(m_beforeView))
            platform::MoveWindow(m_beforeView.m_hWnd, place.before[0], place.before[1], place.before[2],
                                 place.before[3], true);
        if (IsLiveWindow(m_afterView))
            platform::MoveWindow(m_afterView.m_hWnd, place.after[0], place.after[1], place.after[2], place.after[3],
                                 true);
    }
    m_afterView.CenterOnImagePoint(centerX, centerY);
}

void CImageDisplayArea::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                       const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!metrics || !scheme || scheme->entries.size() <= kLineColor)
        return;
    std::shared_ptr<platform::gfx::SolidColorBrush> line;
    if (HRESULT hr = dc->CreateSolidColorBrush(scheme->entries[kLineColor], line); Failed(hr) || !line) {
        ReportError("CVCTRL::CImageDisplayArea::FillBackground", "Error: 0x%.8X. Source: %s",
                    static_cast<unsigned>(hr), "SolidColorBrush");
        return;
    }
    const float u = float(ScaledPixel(metrics->dpiX));
    const float hb = float(IdaBarHeight(metrics));
    const float w = float(width), h = float(height);
    dc->FillRectangle({0, h - hb - 2 * u, w, h - hb - u}, *line);
    if (!IsLiveWindow(m_beforeView) || !IsLiveWindow(m_afterView))
        return;
    const RECT before = RectInParent(m_beforeView.m_hWnd);
    const RECT after = RectInParent(m_afterView.m_hWnd);
    if (m_layout == kIdaLeftRight) {
        const int g = after.left - before.right;
        const float thickness = u + (g % 3 != 0 ? 1.0f : 0.0f);
        const float x = float(before.right - before.left) + u;
        dc->FillRectangle({x, 0, x + thickness, h - hb - 3 * u}, *line);
    } else if (m_layout == kIdaTopBottom) {
        const int g = after.top - before.bottom;
        const float thickness = u + (g % 3 != 0 ? 1.0f : 0.0f);
        const float y = float(before.bottom - before.top) + u;
        dc->FillRectangle({0, y, w, y + thickness}, *line);
    }
}

void CImageDisplayArea::ApplyLayout(int layout)
{
    switch (layout) {
    case kIdaSingle:
        if (IsLiveWindow(m_beforeView))
            platform::ShowWindow(m_beforeView.m_hWnd, SW_HIDE);
        m_afterView.ClearTags();
        if (IsLiveWindow(m_bar.m_singleViewButton))
            m_bar.m_singleViewButton.SetCheck(true);
        break;
    case kIdaLeftRight:
    case kIdaTopBottom:
        if (IsLiveWindow(m_beforeView))
            platform::ShowWindow(m_beforeView.m_hWnd, SW_SHOW);
        m_afterView.ClearTags();
        m_afterView.AddTag(kTagAfterSide, Text("IDS_AFTER"));
        m_beforeView.ClearTags();
        m_beforeView.AddTag(layout == kIdaLeftRight ? kTagBeforeSideLeftRight : kTagBeforeSideTopBottom,
                            Text("IDS_BEFORE"));
        if (CIDARadioButton& button = layout == kIdaLeftRight ? m_bar.m_leftRightButton : m_bar.m_topBottomButton;
            IsLiveWindow(button))
            button.SetCheck(true);
        break;
    default: break;
    }
    m_layout = layout;
    Relayout();
}

void CImageDisplayArea::SetLayout(int layout)
{
    if (layout == m_layout)
        return;
    ApplyLayout(layout);
}

void CImageDisplayArea::Relayout()
{
    if (!m_hWnd)
        return;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    OnLayout(client.right - client.left, client.bottom - client.top, GetMetrics());
    platform::InvalidateRect(m_hWnd, nullptr, false);
}

int CImageDisplayArea::SetImages(CImageDataInfo* image, const CImageDataInfo* previewSource,
                                 const CImageDataInfo* original, const CImageDataInfo* mask)
{
    for (CImageWnd* view : {&m_beforeView, &m_afterView})
        if (!view->m_linking)
            view->m_linkedView = nullptr;
    int result = 1;
    // The before view has neither a preview source nor an original, so it never writes into
    // the image it shows.
    if (const CImageDataInfo* shown = original ? original : previewSource) {
        auto* before = const_cast<CImageDataInfo*>(shown);
        result = mask ? m_beforeView.SetImage(before, nullptr, nullptr, mask)
                      : m_beforeView.UpdateImage(before, nullptr, nullptr);
    }
    if (result)
        result = mask ? m_afterView.SetImage(image, previewSource, original, mask)
                      : m_afterView.UpdateImage(image, previewSource, original);
    LinkViews();
    return result;
}

void CImageDisplayArea::ClearImages()
{
    if (IsLiveWindow(m_beforeView))
        m_beforeView.ClearImage(true);
    if (IsLiveWindow(m_afterView))
        m_afterView.ClearImage(true);
}

LRESULT CImageDisplayArea::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header->idFrom == static_cast<std::uintptr_t>(kIdaAfterViewId) && header->code == kNotifyImgWndPreview) {
            // The region is processed before the after view goes on.
            const auto* record = reinterpret_cast<const NMIMGWND_PREVIEW*>(lParam);
            if (m_previewCallback)
                m_previewCallback(record->view, record->destination, record->source, record->scale, record->x,
                                  record->y, record->fullSource);
            return 0;
        }
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
