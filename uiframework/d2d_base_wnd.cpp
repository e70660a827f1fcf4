#include "uiframework/d2d_base_wnd.h"

#include <cstdio>

#include "foundation/diagnostics.h"
#include "foundation/dictionary.h"
#include "platform/system/clock.h"
#include "platform/window/window.h"
#include "uiframework/framework_message.h"

namespace CVCTRL {

namespace {

constexpr char kCreateSource[] = "CVCTRL::CD2DRenderTarget::CreateDeviceResources";
constexpr char kSetupSource[] = "CVCTRL::CD2DRenderTarget::SwapchainSetupRenderTarget";
constexpr char kResizeSource[] = "CVCTRL::CD2DRenderTarget::SwapchainResize";
constexpr char kRenderSource[] = "CVCTRL::CD2DRenderTarget::OnRender";
constexpr std::int64_t kSlowPaintMilliseconds = 10;

HRESULT LogFailure(const char* source, HRESULT hr, const char* call)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), call);
    return hr;
}

bool IsDeviceLoss(HRESULT hr) { return hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET; }

// The system's text for the code; its number when the system has none.
std::string SystemMessage(HRESULT hr)
{
    if (const char* text = platform::ResultMessage(hr); text && *text)
        return text;
    char number[16];
    std::snprintf(number, sizeof number, "0x%.8X", static_cast<unsigned>(hr));
    return number;
}

} // namespace

D2D_DRAW_SCOPE::D2D_DRAW_SCOPE(platform::gfx::RenderTarget* dc, HRESULT* result)
    : dc(dc), block(std::make_unique<platform::gfx::DrawingStateBlock>()), result(result)
{
    if (dc && block) {
        dc->BeginDraw();
        dc->SaveDrawingState(*block);
        active = true;
    }
}

D2D_DRAW_SCOPE::~D2D_DRAW_SCOPE()
{
    if (!active)
        return;
    dc->RestoreDrawingState(*block);
    const HRESULT hr = dc->EndDraw();
    if (result)
        *result = hr;
    block.reset();
}

CD2DRenderTarget::CD2DRenderTarget(platform::appkit::CWnd* window, int renderMode)
    : window(window), renderMode(renderMode)
{
}

CD2DRenderTarget::~CD2DRenderTarget() { DiscardDeviceResources(); }

HRESULT CD2DRenderTarget::CreateDeviceResources()
{
    if (HRESULT hr = ImageProcess::D2D::GetDeviceInfo(device); Failed(hr))
        return LogFailure(kCreateSource, hr, "GetDeviceInfo");
    const HWND hwnd = window ? window->m_hWnd : 0;
    if (renderMode == 0) {
        if (HRESULT hr = platform::gfx::CreateWindowRenderTarget(hwnd, hwndTarget); Failed(hr))
            return LogFailure(kCreateSource, hr, "Create ID2D1HwndRenderTarget");
        deviceContext = hwndTarget;
        software = device.warp;
        ReportError(kCreateSource, "Create %s render target %s", software ? "software" : "hardware", "successfully");
    } else {
        if (HRESULT hr = platform::gfx::CreateSwapChainForWindow(hwnd, swapChain); Failed(hr))
            return LogFailure(kCreateSource, hr, "CreateSwapChainForHwnd");
        swapChain->SetBackgroundColor(backgroundColor);
        software = device.warp;
        if (HRESULT hr = SwapchainSetupRenderTarget(); Failed(hr))
            return LogFailure(kCreateSource, hr, "");
    }
    if (HRESULT hr = deviceContext->CreateSolidColorBrush(ColorF{0, 0, 0, 1}, brush); Failed(hr))
        return hr;
    drawnSize_ = {};
    return S_OK;
}

HRESULT CD2DRenderTarget::SwapchainSetupRenderTarget()
{
    if (!swapChain)
        return E_UNEXPECTED;
    std::shared_ptr<platform::gfx::RenderTarget> buffer;
    if (HRESULT hr = swapChain->GetBackBuffer(buffer); Failed(hr))
        return LogFailure(kSetupSource, hr, "Get back buffer surface(IDXGISurface)");
    deviceContext = std::move(buffer);
    return S_OK;
}

void CD2DRenderTarget::DiscardDeviceResources()
{
    brush.reset();
    deviceContext.reset();
    hwndTarget.reset();
    swapChain.reset();
    device.Clear();
    software = 0;
}

HRESULT CD2DRenderTarget::EnsureResources()
{
    if (deviceContext)
        return S_OK;
    const HRESULT hr = CreateDeviceResources();
    if (Succeeded(hr))
        return hr;
    if (IsDeviceLoss(hr))
        device.Release();
    DiscardDeviceResources();
    return hr;
}

bool CD2DRenderTarget::EnsureDeviceResources()
{
    const HRESULT hr = EnsureResources();
    if (Succeeded(hr))
        return true;
    const std::string text = localization::FormatText(
        "%s:(CD2DRenderTarget)%s", {localization::GetDictionary().GetText("IDS_MSG_UNKNOWN_ERROR"), SystemMessage(hr)});
    ShowFrameworkMessage(text, MB_ICONHAND);
    return false;
}

HRESULT CD2DRenderTarget::ResizeSurface(int width, int height, bool& resized)
{
    const platform::gfx::SizeU client{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    if (renderMode == 0) {
        // The window target always has the client size; a new size still redraws it all.
        resized = drawnSize_.width != client.width || drawnSize_.height != client.height;
        if (resized)
            hwndTarget->Resize(client);
        return S_OK;
    }
    const platform::gfx::SizeU now = deviceContext->GetPixelSize();
    if (now.width == client.width && now.height == client.height)
        return S_OK;
    resized = true;
    platform::gfx::SwapChainDesc desc;
    if (HRESULT hr = swapChain->GetDesc(desc); Failed(hr))
        return LogFailure(kResizeSource, hr, "Get swapchain desc");
    if (desc.width == client.width && desc.height == client.height)
        return S_OK;
    deviceContext.reset();
    HRESULT hr = swapChain->ResizeBuffers(client.width, client.height);
    if (Failed(hr)) {
        LogFailure(kResizeSource, hr, "IDXGISwapChain::ResizeBuffers");
        if (!IsDeviceLoss(hr))
            return hr;
        device.Release();
        DiscardDeviceResources();
        if (hr = CreateDeviceResources(); Failed(hr))
            return LogFailure(kResizeSource, hr, "CreateDeviceResources");
        return S_OK;
    }
    return SwapchainSetupRenderTarget();
}

HRESULT CD2DRenderTarget::Draw(int width, int height, const RECT& update, const UI_METRICS* metrics,
                               const COLOR_SCHEME* scheme, const std::shared_ptr<platform::gfx::RenderingParams>& params)
{
    deviceContext->SetTextRenderingParams(params);
    FillBackground(deviceContext.get(), width, height, update, metrics, scheme);
    auto* base = dynamic_cast<CBaseWnd*>(window);
    if (base && base->ShouldVeil() && brush) {
        ColorF veil = base->VeilColor();
        veil.a = 0.5f;
        brush->SetColor(veil);
        deviceContext->FillRectangle({0, 0, float(width), float(height)}, *brush);
    }
    return S_OK;
}

void CD2DRenderTarget::OnRender()
{
    const std::int64_t start = platform::MonotonicMilliseconds();
    const HWND hwnd = window->m_hWnd;
    RECT client;
    platform::GetClientRect(hwnd, client);
    RECT update;
    if (!platform::GetUpdateRect(hwnd, &update, false))
        update = client;
    IntersectRect(update, update, client);
    HRESULT hr = S_OK;
    if (IsRectEmpty(update)) {
        platform::ValidateRect(hwnd, nullptr);
    } else if (Succeeded(EnsureResources())) {
        bool full = update == client;
        DISPLAY_CONTEXT* governing = GetDisplayContext(window);
        bool resized = false;
        hr = ResizeSurface(client.right, client.bottom, resized);
        if (resized) {
            full = true;
            update = client;
        }
        if (Succeeded(hr) && deviceContext) {
            {
                D2D_DRAW_SCOPE scope(deviceContext.get(), &hr);
                const platform::gfx::RectF clip{float(update.left), float(update.top), float(update.right),
                                                float(update.bottom)};
                if (!full)
                    deviceContext->PushAxisAlignedClip(clip, platform::gfx::AntialiasMode::Aliased);
                Draw(client.right, client.bottom, update, governing->metrics, &governing->profile->colors,
                     governing->profile->renderingParams);
                if (!full)
                    deviceContext->PopAxisAlignedClip();
            }
            if (Succeeded(hr) && renderMode == 1)
                hr = swapChain->Present(full ? nullptr : &update);
        }
        if (Succeeded(hr)) {
            drawnSize_ = {static_cast<std::uint32_t>(client.right), static_cast<std::uint32_t>(client.bottom)};
            platform::ValidateRect(hwnd, nullptr);
        } else {
            LogFailure(kRenderSource, hr, "");
            if (IsDeviceLoss(hr)) {
                device.Release();
                OnDeviceLost();
                platform::InvalidateRect(hwnd, nullptr, true);
            } else if (hr == D2DERR_RECREATE_TARGET || hr == D2DERR_DISPLAY_STATE_INVALID) {
                OnDeviceLost();
                platform::InvalidateRect(hwnd, nullptr, true);
            }
        }
    }
    const std::int64_t spent = platform::MonotonicMilliseconds() - start;
    if (spent > kSlowPaintMilliseconds) {
        const std::string name = platform::GetClassName(hwnd);
        if (name.empty())
            DebugPrint("[%s] Time Cost: %d\n", kRenderSource, static_cast<int>(spent));
        else
            DebugPrint("[%s] %s. Time Cost: %d\n", kRenderSource, name.c_str(), static_cast<int>(spent));
    }
}

CD2DBaseWnd::CD2DBaseWnd(int renderMode) : CD2DRenderTarget(this, renderMode) {}

CD2DBaseWnd::~CD2DBaseWnd()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

bool CD2DBaseWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    return CBaseWnd::OnInitWindow(metrics, scheme) && EnsureDeviceResources();
}

void CD2DBaseWnd::OnDestroyWnd()
{
    DiscardDeviceResources();
    CBaseWnd::OnDestroyWnd();
}

void CD2DBaseWnd::FillBackground(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const RECT& update,
                                 const UI_METRICS* /*metrics*/, const COLOR_SCHEME* scheme)
{
    if (!brush || !scheme || colorIndex < 0 || static_cast<std::size_t>(colorIndex) >= scheme->entries.size())
        return;
    brush->SetColor(scheme->entries[static_cast<std::size_t>(colorIndex)]);
    dc->FillRectangle({float(update.left), float(update.top), float(update.right), float(update.bottom)}, *brush);
}

LRESULT CD2DBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnRender(); return 0;
    case kMsgDisplayProfileChanged: {
        CBaseWnd::WindowProc(message, wParam, lParam);
        auto* changed = reinterpret_cast<DISPLAY_CONTEXT*>(lParam);
        if (changed && changed->profile && Succeeded(EnsureResources()))
            OnColorContextChanged(&changed->profile->colorContext);
        return 0;
    }
    default: break;
    }
    return CBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
