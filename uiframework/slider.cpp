#include "uiframework/slider.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/diagnostics.h"
#include "platform/window/window.h"

namespace CVCTRL {

using platform::gfx::RectF;

namespace {

constexpr char kCreateSource[] = "CVCTRL::CSlider::CreateDeviceResources";
constexpr UINT kSliderStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

CBaseWnd* AsBase(HWND window)
{
    return dynamic_cast<CBaseWnd*>(platform::appkit::CWnd::FromHandlePermanent(window));
}

int Clamp(std::int64_t v, int low, int high) { return static_cast<int>(std::clamp<std::int64_t>(v, low, high)); }

} // namespace

CSlider::CSlider()
{
    dimWhenDisabled = 1;
    trackImage.storageMode = 1; // the owner fills a bitmap the renderer can take as it is
}

bool CSlider::Create(int x, int y, int width, HWND parent, std::intptr_t id)
{
    const DISPLAY_CONTEXT* governing = GetDisplayContext(platform::appkit::CWnd::FromHandlePermanent(parent));
    const int height = governing->metrics ? governing->metrics->ScaleY(16) : 16;
    return CreateWnd(kSliderStyle, {x, y, x + width, y + height}, "slider", parent, id);
}

void CSlider::SetRange(int low, int high, int step)
{
    if (low == INT_MAX) // keeps one unit of room above the minimum
        low = INT_MAX - 1;
    minimum = low;
    maximum = std::max(high, low + 1);
    // Compared unsigned, so a negative step becomes the whole span.
    const auto span = static_cast<std::uint32_t>(std::int64_t(maximum) - minimum);
    wheelStep = static_cast<std::uint32_t>(step) > span ? static_cast<std::int32_t>(span) : step;
    defaultValue = std::int64_t(maximum) * minimum > 0 ? minimum : 0;
    value = std::clamp(value, minimum, maximum);
    if (m_hWnd) {
        UpdateGeometry();
        if (platform::IsWindowVisible(m_hWnd))
            platform::InvalidateRect(m_hWnd, nullptr, false);
    }
}

void CSlider::SetValue(int v)
{
    v = std::clamp(v, minimum, maximum);
    if (v == value)
        return;
    value = v;
    PlaceThumb();
    NotifyConnected(&value);
    if (m_hWnd && platform::IsWindowVisible(m_hWnd)) {
        platform::InvalidateRect(m_hWnd, nullptr, false);
        platform::UpdateWindow(m_hWnd);
    }
}

void CSlider::Connect(IConnectedCtrl* label, IConnectedCtrl* valueEdit)
{
    IConnectedCtrl::Connect(this, label, true);
    IConnectedCtrl::Connect(this, valueEdit, true);
    if (label && valueEdit)
        IConnectedCtrl::Connect(label, valueEdit, true);
}

void CSlider::UpdateGeometry()
{
    const UI_METRICS* metrics = GetMetrics();
    trackMargin = metrics->ScaleX(6);
    thumbSize = 2 * trackMargin + 1;
    trackThickness = metrics->ScaleY(4);
    const int t = ScaledPixel(metrics->dpiY);
    thumbRect.width = thumbRect.height = thumbSize;
    thumbRect.y = (clientSize.cy - thumbSize) / 2;
    pixelsPerUnit =
        static_cast<float>(double(clientSize.cx - thumbSize - t) / (double(std::int64_t(maximum) - minimum) + 1.0));
    PlaceThumb();
}

void CSlider::PlaceThumb()
{
    thumbRect.x = static_cast<std::int32_t>(std::nearbyint(float(std::int64_t(value) - minimum) * pixelsPerUnit));
}

int CSlider::ValueFromPoint(int x) const
{
    if (!(pixelsPerUnit > 0.0f)) // a slider narrower than its thumb has no track to point at
        return value;
    const int at = dragging ? x + grabOffset : x;
    const double units = std::nearbyint(double(at - trackMargin) / double(pixelsPerUnit));
    return Clamp(static_cast<std::int64_t>(std::clamp(double(minimum) + units, double(INT_MIN), double(INT_MAX))),
                 minimum, maximum);
}

void CSlider::NotifyParent(UINT code)
{
    platform::SendMessage(platform::GetParent(m_hWnd), WM_HSCROLL, MakeScrollWParam(code, value),
                          static_cast<LPARAM>(m_hWnd));
}

void CSlider::EndDrag()
{
    grabOffset = 0;
    dragging = 0;
    if (platform::GetCapture() == m_hWnd) // never another window's capture
        platform::ReleaseCapture();
}

bool CSlider::PreTranslateMessage(platform::Message& message)
{
    if (message.message == WM_MOUSEWHEEL && m_hWnd && platform::GetFocus() == m_hWnd) {
        message.window = m_hWnd;
        platform::DispatchMessage(message);
        return true;
    }
    return CD2DBaseWnd::PreTranslateMessage(message);
}

void CSlider::OnLayout(int /*width*/, int /*height*/, const UI_METRICS* /*metrics*/) { UpdateGeometry(); }

void CSlider::OnMouseEnter(WPARAM /*keys*/, POINT /*point*/)
{
    for (IConnectedCtrl* link : links)
        link->SetHighlight(true);
}

int CSlider::OnConnectedNotify(IConnectedCtrl* /*sender*/, int code, void* data)
{
    if (code == kConnectedValueChanged && data)
        SetValue(*static_cast<std::int32_t*>(data));
    return 0;
}

void CSlider::SetHighlight(bool on)
{
    if (!TakeHighlight(on) || !m_hWnd)
        return;
    platform::InvalidateRect(m_hWnd, nullptr, false);
    platform::UpdateWindow(m_hWnd);
}

HRESULT CSlider::CreateDeviceResources()
{
    if (HRESULT hr = CD2DBaseWnd::CreateDeviceResources(); Failed(hr)) {
        ReportError(kCreateSource, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), "super");
        return hr;
    }
    HRESULT hr = device.d2dDevice ? device.d2dDevice->CreateDeviceContext(drawingContext_) : E_UNEXPECTED;
    if (Succeeded(hr))
        hr = trackRenderer.CreateDeviceResources(drawingContext_);
    if (Failed(hr)) {
        ReportError(kCreateSource, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), "trackRenderer");
        return hr;
    }
    // A chain made again after a lost device converts into the display's profile as before.
    const DISPLAY_CONTEXT* display = GetContextInUse();
    if (display && display->profile)
        OnColorContextChanged(&display->profile->colorContext);
    return S_OK;
}

void CSlider::DiscardDeviceResources()
{
    trackRenderer.ReleaseDeviceResources();
    drawingContext_.reset();
    CD2DBaseWnd::DiscardDeviceResources();
}

void CSlider::OnColorContextChanged(const CWICColorContext* displayContext)
{
    if (drawingContext_)
        trackRenderer.SetColorContextsFromWIC(const_cast<CWICColorContext*>(displayContext), nullptr);
}

bool CSlider::TrackImageValid() const
{
    const CImageDataInfo& image = trackImage;
    if (image.width <= 0 || image.height <= 0 || image.bytesPerChannel <= 0 || !image.bitmap.object)
        return false;
    if (image.channels != 1 && image.channels != 3 && image.channels != 4)
        return false;
    return image.stride % 32 == 0 &&
           std::int64_t(image.stride) >= std::int64_t(image.width) * image.channels * image.bytesPerChannel;
}

void CSlider::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                             const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    const float t = float(ScaledPixel(metrics->dpiY));
    const float margin = float(trackMargin);
    const RectF track{margin, float((height - trackThickness) / 2), margin + float(width - 2 * trackMargin),
                      float((height - trackThickness) / 2 + trackThickness)};
    bool pictured = false;
    if (TrackImageValid() && drawingContext_ &&
        Succeeded(trackRenderer.SetBitmap(trackImage.bitmap.object)) &&
        Succeeded(trackRenderer.SetOutputSize(track.right - track.left, track.bottom - track.top))) {
        if (const auto output = trackRenderer.GetOutput()) {
            dc->DrawImage(*output, {track.left, track.top}, platform::gfx::InterpolationMode::Linear);
            pictured = true;
        }
    }
    if (!pictured) {
        brush->SetColor(Entry(scheme, 37));
        dc->FillRectangle(track, *brush);
    }
    brush->SetColor(Entry(scheme, 32));
    dc->FillRectangle({track.left, track.top, track.right, track.top + t}, *brush);

    const float radius = margin + 0.5f;
    const platform::gfx::PointF centre{float(thumbRect.x) + float(thumbRect.width) / 2.0f,
                                       float(thumbRect.y) + float(thumbRect.height) / 2.0f};
    dc->FillEllipse({{centre.x + t, centre.y + t}, radius, radius}, *brush);
    brush->SetColor(Entry(scheme, 40));
    dc->FillEllipse({centre, radius, radius}, *brush);
}

LRESULT CSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam); // the focus
        if (dragging)
            return result;
        dragging = 1;
        platform::SetCapture(m_hWnd);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const bool onThumb = x >= thumbRect.x && x < thumbRect.x + thumbRect.width && y >= thumbRect.y &&
                             y < thumbRect.y + thumbRect.height;
        if (onThumb) {
            grabOffset = trackMargin + thumbRect.x - x;
        } else {
            const int jumped = ValueFromPoint(x);
            if (jumped != value) {
                NotifyParent(SB_THUMBTRACK);
                SetValue(jumped);
            }
        }
        NotifyParent(SB_THUMBTRACK);
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (dragging) {
            const int moved = ValueFromPoint(GET_X_LPARAM(lParam));
            if (moved != value) {
                SetValue(moved);
                NotifyParent(SB_THUMBTRACK);
            }
        }
        return result;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (dragging)
            EndDrag();
        NotifyParent(SB_ENDSCROLL);
        return result;
    }
    case WM_CAPTURECHANGED:
        if (dragging) {
            EndDrag();
            NotifyParent(SB_ENDSCROLL);
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        NotifyParent(SB_THUMBTRACK);
        SetValue(defaultValue);
        NotifyParent(SB_THUMBTRACK);
        NotifyParent(SB_ENDSCROLL);
        return result;
    }
    case WM_MOUSEWHEEL: {
        const auto delta = static_cast<std::int16_t>(HIWORD(wParam));
        std::int64_t next = std::int64_t(value) + (delta > 0 ? wheelStep : -std::int64_t(wheelStep));
        if (std::int64_t(value) * next < 0) // a notch never steps across zero
            next = 0;
        SetValue(Clamp(next, minimum, maximum));
        NotifyParent(SB_THUMBTRACK);
        return 0;
    }
    case WM_KEYDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        int step = 0;
        if (wParam == VK_LEFT || wParam == VK_DOWN)
            step = -1;
        else if (wParam == VK_RIGHT || wParam == VK_UP)
            step = 1;
        if (step) {
            SetValue(Clamp(std::int64_t(value) + step, minimum, maximum));
            NotifyParent(SB_THUMBTRACK);
        }
        return result;
    }
    case WM_MOUSELEAVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        lastMousePos = {INT_MAX, INT_MAX};
        mouseInside = 0;
        for (IConnectedCtrl* link : links)
            link->SetHighlight(false);
        // The wheel and the arrow keys stop steering the slider once the pointer has left it.
        platform::appkit::CWnd* top = GetTopLevelWnd();
        if (top && platform::GetActiveWindow() == top->m_hWnd)
            if (CBaseWnd* parent = AsBase(platform::GetParent(m_hWnd)))
                parent->FocusDefaultCtrl();
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
