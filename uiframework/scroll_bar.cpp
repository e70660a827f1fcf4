#include "uiframework/scroll_bar.h"

#include <algorithm>

#include "platform/gfx/effects.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr UINT kBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::int64_t kTrackColor = 18;
constexpr std::size_t kThumbColor = 41;
constexpr std::size_t kCheckerLight = 18;
constexpr std::size_t kCheckerDark = 19;
constexpr UINT kPageRepeatMilliseconds = 100;
constexpr UINT kWheelEndMilliseconds = 500;

POINT MessagePoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

} // namespace

CNoArrowScrollBar::CNoArrowScrollBar()
{
    colorIndex = kTrackColor;
    dimWhenDisabled = 1;
}

bool CNoArrowScrollBar::Create(int barSide, const RECT& rect, HWND parent, std::intptr_t id)
{
    side = barSide;
    // A bar made again from the same object (its container's window was made again) starts
    // from an empty range, so the first SetRange reaches the container.
    minimum = 0;
    total = 1;
    page = 1;
    position = 0;
    pressed = 0;
    dragging = 0;
    return CreateWndEx(kBarStyle, 0, rect, "ScrollBar", parent, id);
}

void CNoArrowScrollBar::SetRange(int newTotal, int newPage)
{
    newTotal = std::max(1, newTotal);
    newPage = std::min(std::max(1, newPage), newTotal);
    if (minimum == 0 && newTotal == total && newPage == page)
        return;
    total = newTotal;
    page = newPage;
    minimum = 0;
    position = std::clamp(position, 0, total - page);
    if (!m_hWnd)
        return;
    UpdateGeometry();
    SendScroll(SB_THUMBTRACK);
    if (platform::IsWindowVisible(m_hWnd))
        RedrawWnd(m_hWnd, true, nullptr, false);
}

int CNoArrowScrollBar::SetPos(int newPosition)
{
    newPosition = std::clamp(newPosition, minimum, minimum + total - page);
    if (newPosition == position)
        return position;
    position = newPosition;
    thumbOffset = float(position - minimum) * pixelsPerUnit;
    if (m_hWnd) {
        SendScroll(SB_THUMBTRACK);
        RedrawWnd(m_hWnd, true, nullptr, false);
    }
    return position;
}

void CNoArrowScrollBar::UpdateGeometry()
{
    RECT client{};
    if (m_hWnd)
        platform::GetClientRect(m_hWnd, client);
    const int w = client.right, h = client.bottom;
    const int b = GetMetrics()->borderWidth;
    int length;
    if (Vertical()) {
        minThumb = (w - b) * 2;
        length = h;
    } else {
        minThumb = (h - b) * 2;
        length = w;
    }
    pixelsPerUnit = float(length) / float(total);
    thumbLength = float(page) * pixelsPerUnit;
    if (thumbLength < float(minThumb)) {
        thumbLength = float(minThumb);
        pixelsPerUnit = float(length - minThumb + 1) / float(total - page + 1);
    }
    thumbOffset = float(position - minimum) * pixelsPerUnit;
}

void CNoArrowScrollBar::OnLayout(int /*width*/, int /*height*/, const UI_METRICS* /*metrics*/) { UpdateGeometry(); }

void CNoArrowScrollBar::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                       const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (page >= total || !brush || !metrics)
        return;
    const int b = metrics->borderWidth;
    const float start = float(int(thumbOffset + 0.5f));
    const float end = float(int(thumbOffset + thumbLength + 0.5f));
    platform::gfx::RectF thumb;
    switch (side) {
    case kBarLeft: thumb = {0, start, float(width - b), end}; break;
    case kBarRight: thumb = {float(b), start, float(width), end}; break;
    case kBarTop: thumb = {start, 0, end, float(height - b)}; break;
    default: thumb = {start, float(b), end, float(height)}; break;
    }
    const float thickness = Vertical() ? thumb.right - thumb.left : thumb.bottom - thumb.top;
    brush->SetColor(SchemeColor(scheme, kThumbColor));
    dc->FillRoundedRectangle({thumb, thickness / 2, thickness / 2}, *brush);
}

void CNoArrowScrollBar::SendScroll(WPARAM code)
{
    if (!m_hWnd)
        return;
    const UINT message = Vertical() ? WM_VSCROLL : WM_HSCROLL;
    const WPARAM wParam = code | (WPARAM(std::uint16_t(position)) << 16);
    platform::SendMessage(platform::GetParent(m_hWnd), message, wParam, static_cast<LPARAM>(m_hWnd));
}

float CNoArrowScrollBar::Along(POINT client) const { return float(Vertical() ? client.y : client.x); }

bool CNoArrowScrollBar::PageTowards(float along)
{
    if (along < thumbOffset) {
        SetPos(position - page);
        return true;
    }
    if (along >= thumbOffset + thumbLength) {
        SetPos(position + page);
        return true;
    }
    return false;
}

void CNoArrowScrollBar::EndPress()
{
    pressed = 0;
    dragging = 0;
    if (platform::GetCapture() == m_hWnd)
        platform::ReleaseCapture();
}

LRESULT CNoArrowScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (pressed)
            return result;
        pressed = 1;
        platform::SetCapture(m_hWnd);
        const float p = Along(MessagePoint(lParam));
        if (p >= thumbOffset && p < thumbOffset + thumbLength) {
            dragging = 1;
            grabOffset = std::max(0.0f, p - thumbOffset);
        } else {
            PageTowards(p);
            platform::SetTimer(m_hWnd, kPageRepeatTimer, kPageRepeatMilliseconds);
        }
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (dragging) {
            const float t = std::max(0.0f, Along(MessagePoint(lParam)) - grabOffset);
            thumbOffset = t;
            SetPos(int(t / pixelsPerUnit + 0.5f));
            thumbOffset = float(position - minimum) * pixelsPerUnit;
        }
        return result;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (pressed) {
            SendScroll(SB_ENDSCROLL);
            EndPress();
        }
        return result;
    }
    case WM_CAPTURECHANGED: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (pressed)
            EndPress();
        return result;
    }
    case WM_TIMER:
        if (wParam == kPageRepeatTimer) {
            if (pressed) {
                POINT cursor{};
                platform::GetCursorPos(cursor);
                platform::ScreenToClient(m_hWnd, cursor);
                if (PageTowards(Along(cursor)))
                    return 0;
            }
            platform::KillTimer(m_hWnd, kPageRepeatTimer);
            SendScroll(SB_ENDSCROLL);
            return 0;
        }
        if (wParam == kWheelEndTimer) {
            platform::KillTimer(m_hWnd, kWheelEndTimer);
            SendScroll(SB_ENDSCROLL);
            return 0;
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // Not passed on to the parent: a container that routes the wheel here would get it back.
        const int delta = static_cast<std::int16_t>(HIWORD(wParam));
        SetPos(position - (page / 10) * (delta / WHEEL_DELTA));
        platform::SetTimer(m_hWnd, kWheelEndTimer, kWheelEndMilliseconds);
        return 0;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

CScrollBarPlaceHolder::CScrollBarPlaceHolder() { colorIndex = kTrackColor; }

bool CScrollBarPlaceHolder::Create(int barSide, HWND parent)
{
    side = barSide;
    return CreateWndEx(kBarStyle, 0, RECT{0, 0, 1, 1}, "ScrollBarPlaceHolder", parent, 0xFFFF);
}

bool CScrollBarPlaceHolder::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    if (colorIndex != kTrackColor) {
        colorIndex = kTrackColor;
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    Reposition();
    return true;
}

void CScrollBarPlaceHolder::Reposition()
{
    if (!m_hWnd)
        return;
    RECT area{};
    platform::GetClientRect(platform::GetParent(m_hWnd), area);
    const int w = GetMetrics()->scrollBarWidth;
    RECT strip = area;
    switch (side) {
    case kBarLeft: strip.right = area.left + w; break;
    case kBarRight: strip.left = area.right - w; break;
    case kBarTop: strip.bottom = area.top + w; break;
    default: strip.top = area.bottom - w; break;
    }
    platform::MoveWindow(m_hWnd, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, true);
}

void CScrollBarPlaceHolder::DiscardDeviceResources()
{
    patternBrush.reset();
    CD2DBaseWnd::DiscardDeviceResources();
}

void CScrollBarPlaceHolder::OnColorContextChanged(const CWICColorContext* /*displayContext*/)
{
    patternBrush.reset();
}

void CScrollBarPlaceHolder::FillBackground(platform::gfx::RenderTarget* dc, int width, int height,
                                           const RECT& update, const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!metrics)
        return;
    const int b = metrics->borderWidth;
    platform::gfx::RectF fill{0, 0, float(width), float(height)};
    switch (side) {
    case kBarLeft: fill.right -= float(b); break;
    case kBarRight: fill.left += float(b); break;
    case kBarTop: fill.bottom -= float(b); break;
    default: fill.top += float(b); break;
    }
    const int s = ScaledPixel(metrics->dpiX);
    const auto cell = float(s);
    if (patternBrush) {
        const platform::gfx::SizeU size = patternBrush->GetBitmap()->GetPixelSize();
        if (size.width != std::uint32_t(2 * s) || size.height != std::uint32_t(2 * s))
            patternBrush.reset();
    }
    if (!patternBrush) {
        std::shared_ptr<platform::gfx::BitmapRenderTarget> cells;
        if (!Succeeded(dc->CreateCompatibleRenderTarget({2 * cell, 2 * cell}, cells)))
            return;
        std::shared_ptr<platform::gfx::SolidColorBrush> paint;
        cells->CreateSolidColorBrush(SchemeColor(scheme, kCheckerLight), paint);
        cells->BeginDraw();
        cells->FillRectangle({0, 0, cell, cell}, *paint);
        cells->FillRectangle({cell, cell, 2 * cell, 2 * cell}, *paint);
        paint->SetColor(SchemeColor(scheme, kCheckerDark));
        cells->FillRectangle({cell, 0, 2 * cell, cell}, *paint);
        cells->FillRectangle({0, cell, cell, 2 * cell}, *paint);
        std::shared_ptr<platform::gfx::TargetBitmap> bitmap;
        if (!Succeeded(cells->EndDraw()) || !Succeeded(cells->GetBitmap(bitmap)) ||
            !Succeeded(dc->CreateBitmapBrush(bitmap, platform::gfx::ExtendMode::Wrap, platform::gfx::ExtendMode::Wrap,
                                             platform::gfx::InterpolationMode::Linear, patternBrush)))
            return;
    }
    dc->FillRectangle(fill, *patternBrush);
}

} // namespace CVCTRL
