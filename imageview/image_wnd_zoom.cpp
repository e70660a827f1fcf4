// The image view: zoom modes and steps, the geometry derived from zoom and scroll, and the
// linked second view.
#include <algorithm>
#include <cmath>

#include "foundation/dictionary.h"
#include "imageview/image_wnd.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

constexpr double kStepScales[kZoomStepCount] = {1.0 / 16, 1.0 / 10, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2,
                                                2,        3,        4,       6,       8,       10};
constexpr const char* kStepTexts[kZoomStepCount] = {"1:16", "1:10", "1:8", "1:6", "1:4", "1:3", "1:2",
                                                    "2:1",  "3:1",  "4:1", "6:1", "8:1", "10:1"};
constexpr int kFirstEnlargingStep = 7;

// Rounds to nearest, ties to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// A choice of ZoomStep: a mode, and the step in mode 3.
struct ZoomChoice {
    int mode;
    int step;
    double scale;
};

} // namespace

double CImageWnd::GetZoomScale(int mode, const int* step) const
{
    if (!m_image || mode == kZoomOneToOne)
        return 1.0;
    const double cw = clientSize.cx, ch = clientSize.cy;
    const double w = m_imageWidth, h = m_imageHeight;
    if (mode == kZoomFit) {
        const int m = const_cast<CImageWnd*>(this)->Margin();
        return std::min(1.0, std::min(std::max(cw - 2 * m, 1.0) / w, std::max(ch - 2 * m, 1.0) / h));
    }
    if (mode == kZoomFill)
        return std::min(1.0, std::max(std::max(cw, 1.0) / w, std::max(ch, 1.0) / h));
    const int index = step ? *step : m_zoomStep;
    return index >= 0 && index < kZoomStepCount ? kStepScales[index] : 1.0;
}

void CImageWnd::UpdateScale()
{
    m_scale = 1.0;
    m_zoomedOut = 0;
    if (!m_image)
        return;
    m_scale = GetZoomScale(m_zoomMode, nullptr);
    m_zoomedOut = m_scale < 1.0;
    m_zoomedWidth = std::max(RoundEven(m_imageWidth * m_scale), 1);
    m_zoomedHeight = std::max(RoundEven(m_imageHeight * m_scale), 1);
    const bool changed = !(m_scale == m_prevScale && m_zoomMode == m_prevZoomMode);
    if (m_zoomedOut) {
        if (m_hWnd)
            platform::KillTimer(m_hWnd, kImgWndPreviewTimer);
        // A new request supersedes whatever the thread holds, as a flush would; posting a
        // flush first could let the thread signal ready after the request reset it.
        if (!(ZoomCacheMatches() && !changed))
            RequestZoomedCache();
    } else if (m_zoomedImage.IsValid() || !m_zoomCacheReady.IsSet()) {
        // At 1:1 and closer the view draws from the image itself. The copies of the last zoom
        // out (a quarter of the photo at 1:2, the photo opened again at the zoom the last one
        // was left at) would stay beside it, and a build still to come would make them anew.
        SettleZoomCache();
        FreeZoomedCopies();
    }
    if (changed) {
        WalkTools(kToolEventZoomChanged, Walk::Broadcast, [](IImageWndTool* tool) {
            tool->OnZoomChanged();
            return 0;
        });
        if (m_hWnd)
            SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyImgWndZoomChanged, nullptr);
    }
}

void CImageWnd::UpdateView()
{
    if (!m_image)
        return;
    const int m = Margin();
    const int cw = clientSize.cx, ch = clientSize.cy;
    const int zw = m_zoomedWidth, zh = m_zoomedHeight;
    m_scrollX = std::min(std::max(m_scrollX, -m), zw - cw + m);
    m_scrollY = std::min(std::max(m_scrollY, -m), zh - ch + m);
    m_originX = m_scrollX < 0 ? -m_scrollX : 0;
    m_originY = m_scrollY < 0 ? -m_scrollY : 0;
    if (zw <= cw) {
        m_scrollX = 0;
        m_originX = (cw - zw) / 2;
    }
    if (zh <= ch) {
        m_scrollY = 0;
        m_originY = (ch - zh) / 2;
    }
    m_visibleWidth = std::min(zw - m_scrollX, cw - m_originX);
    m_visibleHeight = std::min(zh - m_scrollY, ch - m_originY);
    const double s = m_scale;
    m_viewRect[0] = float(std::max(0.0, m_scrollX / s));
    m_viewRect[1] = float(std::max(0.0, m_scrollY / s));
    m_viewRect[2] = float(std::min(double(m_imageWidth), m_visibleWidth / s));
    m_viewRect[3] = float(std::min(double(m_imageHeight), m_visibleHeight / s));
    if (m_zoomedOut) {
        m_cacheOffsetX = std::max(m_scrollX, 0);
        m_cacheOffsetY = std::max(m_scrollY, 0);
    }
    RepaintWholeOnNextPreview();
    WalkTools(kToolEventViewChanged, Walk::Broadcast, [](IImageWndTool* tool) {
        tool->OnViewChanged();
        return 0;
    });
    NotifyNavigators(kNaviViewChanged);
    if (m_hWnd) {
        platform::KillTimer(m_hWnd, kImgWndPreviewTimer);
        if (m_previewSource)
            platform::SetTimer(m_hWnd, kImgWndPreviewTimer, 250);
    }
    CImageWnd* other = m_linkedView;
    if (other && platform::IsWindow(other->m_hWnd) && other->m_image && !other->m_syncing) {
        const bool visible = platform::IsWindowVisible(other->m_hWnd);
        m_syncing = 1;
        if (visible)
            platform::SendMessage(other->m_hWnd, WM_SETREDRAW, 0, 0);
        const int step = m_zoomStep;
        other->SetZoom(m_zoomMode, &step, nullptr);
        other->SetScrollOffset(m_scrollX, m_scrollY);
        if (visible) {
            platform::SendMessage(other->m_hWnd, WM_SETREDRAW, 1, 0);
            platform::InvalidateRect(other->m_hWnd, nullptr, false);
            m_linkedDirty = 1;
        }
        m_syncing = 0;
    }
    m_centerX = std::clamp(int(std::floor((cw * 0.5 - m_originX) / s + m_viewRect[0])), 0, m_imageWidth - 1);
    m_centerY = std::clamp(int(std::floor((ch * 0.5 - m_originY) / s + m_viewRect[1])), 0, m_imageHeight - 1);
}

void CImageWnd::SetZoom(int mode, const int* step, const POINT* anchor)
{
    if (m_syncing)
        return;
    m_prevZoomMode = m_zoomMode;
    m_prevScale = m_scale;
    m_zoomMode = mode;
    if (mode == kZoomStepMode && step)
        m_zoomStep = *step;
    if (m_image) {
        POINT a;
        if (anchor) {
            a = *anchor;
        } else {
            RECT client{};
            if (m_hWnd)
                platform::GetClientRect(m_hWnd, client);
            a = {(client.right - client.left) / 2, (client.bottom - client.top) / 2};
        }
        const int oldOriginX = m_originX, oldOriginY = m_originY;
        const int oldScrollX = m_scrollX, oldScrollY = m_scrollY;
        const double oldLeft = m_viewRect[0], oldTop = m_viewRect[1], oldScale = m_scale;
        UpdateScale();
        UpdateView();
        const ZoomAnchor& last = m_zoomAnchor;
        const bool sameRoad = last.held && last.client.x == a.x && last.client.y == a.y &&
                              last.scale == oldScale && last.scrollX == oldScrollX && last.scrollY == oldScrollY;
        const double px = sameRoad ? last.x
                                   : std::clamp((a.x - oldOriginX) / oldScale + oldLeft, 0.0, double(m_imageWidth - 1));
        const double py = sameRoad ? last.y
                                   : std::clamp((a.y - oldOriginY) / oldScale + oldTop, 0.0, double(m_imageHeight - 1));
        m_scrollX += RoundEven((px - m_viewRect[0]) * m_scale) + m_originX - a.x;
        m_scrollY += RoundEven((py - m_viewRect[1]) * m_scale) + m_originY - a.y;
        UpdateView();
        m_zoomAnchor = {a, px, py, m_scale, m_scrollX, m_scrollY, true};
        Redraw(true, false);
        return;
    }
    CImageWnd* other = m_linkedView;
    if (other && platform::IsWindow(other->m_hWnd) && !other->m_syncing) {
        m_syncing = 1;
        const int ownStep = m_zoomStep;
        other->SetZoom(mode, &ownStep, nullptr);
        m_syncing = 0;
    }
}

void CImageWnd::ZoomStep(bool zoomIn, const POINT* anchor)
{
    if (!m_image)
        return;
    const double cw = clientSize.cx, ch = clientSize.cy;
    const double fit = GetZoomScale(kZoomFit, nullptr);
    const double fill =
        std::min(std::max(std::max(cw, 1.0) / m_imageWidth, std::max(ch, 1.0) / m_imageHeight), 1.0);
    const double s = m_scale;
    // The ladder of scales in rising order: the reducing steps, one-to-one, the enlarging steps.
    std::vector<ZoomChoice> ladder;
    for (int i = 0; i < kFirstEnlargingStep; ++i)
        ladder.push_back({kZoomStepMode, i, kStepScales[i]});
    ladder.push_back({kZoomOneToOne, m_zoomStep, 1.0});
    for (int i = kFirstEnlargingStep; i < kZoomStepCount; ++i)
        ladder.push_back({kZoomStepMode, i, kStepScales[i]});

    ZoomChoice choice{-1, m_zoomStep, 0};
    if (zoomIn) {
        if (m_zoomMode == kZoomStepMode && m_zoomStep == kZoomStepCount - 1)
            return;
        if (m_zoomMode == kZoomFit && fill > fit) {
            choice = {kZoomFill, m_zoomStep, fill};
        } else {
            for (const ZoomChoice& c : ladder)
                if (c.scale > s) {
                    choice = c;
                    break;
                }
        }
    } else {
        if (m_zoomMode == kZoomFill && fill > fit) {
            choice = {kZoomFit, m_zoomStep, fit};
        } else {
            // Downwards from 8: 10 itself is never a target when zooming out.
            for (auto it = ladder.rbegin() + 1; it != ladder.rend(); ++it)
                if (it->scale < s) {
                    choice = *it;
                    break;
                }
            if (choice.mode < 0) {
                if (s > fill)
                    choice = {kZoomFill, m_zoomStep, fill};
                else if (s > fit)
                    choice = {kZoomFit, m_zoomStep, fit};
            }
        }
    }
    if (choice.mode < 0)
        return;
    SetZoom(choice.mode, &choice.step, anchor);
}

void CImageWnd::ZoomToRect(int rect[4])
{
    if (!m_image)
        return;
    int& x = rect[0];
    int& y = rect[1];
    int& width = rect[2];
    int& height = rect[3];
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(x + width, m_imageWidth) - x;
    height = std::min(y + height, m_imageHeight) - y;
    const int cw = clientSize.cx, ch = clientSize.cy;
    double tx = 0.1, ty = 0.1;
    int ix = 0, iy = 0;
    auto tryStep = [&](int i) {
        const double t = kStepScales[i];
        if (std::ceil(width * t) <= cw) {
            tx = t;
            ix = i;
        }
        if (std::ceil(height * t) <= ch) {
            ty = t;
            iy = i;
        }
    };
    for (int i = 0; i < kFirstEnlargingStep; ++i)
        tryStep(i);
    if (width <= cw)
        tx = 1.0;
    if (height <= ch)
        ty = 1.0;
    for (int i = kFirstEnlargingStep; i < kZoomStepCount; ++i)
        tryStep(i);
    m_prevZoomMode = m_zoomMode;
    m_prevScale = m_scale;
    if (std::min(tx, ty) == 1.0) {
        m_zoomMode = kZoomOneToOne;
    } else {
        m_zoomMode = kZoomStepMode;
        m_zoomStep = std::min(ix, iy);
    }
    UpdateScale();
    UpdateView();
    CenterOnImagePoint(std::clamp(x + width / 2, 0, m_imageWidth - 1), std::clamp(y + height / 2, 0, m_imageHeight - 1));
}

void CImageWnd::CenterOnImagePoint(int x, int y)
{
    if (!m_image)
        return;
    x = std::clamp(x, 0, m_imageWidth - 1);
    y = std::clamp(y, 0, m_imageHeight - 1);
    RECT client{};
    if (m_hWnd)
        platform::GetClientRect(m_hWnd, client);
    m_scrollX += m_originX + RoundEven((x - m_viewRect[0]) * m_scale) - (client.right - client.left) / 2;
    m_scrollY += m_originY + RoundEven((y - m_viewRect[1]) * m_scale) - (client.bottom - client.top) / 2;
    UpdateView();
    Redraw(false, false);
}

bool CImageWnd::SetScrollOffset(int x, int y)
{
    if (m_syncing || m_zoomMode == kZoomFit || (x == m_scrollX && y == m_scrollY))
        return false;
    m_scrollX = x;
    m_scrollY = y;
    if (m_hWnd && platform::IsWindow(m_hWnd)) {
        UpdateView();
        Redraw(true, false);
    }
    return true;
}

std::string CImageWnd::GetZoomText(int mode, int step)
{
    switch (mode) {
    case kZoomFit: return localization::GetDictionary().GetText("IDS_IMGWND_FIT");
    case kZoomFill: return localization::GetDictionary().GetText("IDS_IMGWND_FILL");
    case kZoomOneToOne: return "1:1";
    case kZoomStepMode: return step >= 0 && step < kZoomStepCount ? kStepTexts[step] : "";
    default: return "";
    }
}

} // namespace CVCTRL
