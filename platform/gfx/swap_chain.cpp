#include "platform/gfx/swap_chain.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/window_render_target.h"
#include "platform/window/window.h"
#include "platform/window/window_buffer.h"

namespace platform::gfx {

namespace {

// The back buffer's target: its passes can be made to fail like a window target's.
class BackBufferTarget : public RenderTarget {
public:
    explicit BackBufferTarget(const PixelBuffer& buffer) : RenderTarget(buffer)
    {
        SetPassCheck(&window_target_internal::TakePassFailure);
    }
};

} // namespace

SwapChain::SwapChain(HWND window) : window_(window) {}

HRESULT SwapChain::GetDesc(SwapChainDesc& desc) const
{
    desc = desc_;
    return S_OK;
}

HRESULT SwapChain::GetBackBuffer(std::shared_ptr<RenderTarget>& target)
{
    target.reset();
    if (!target_) {
        if (desc_.width == 0 || desc_.height == 0)
            return DXGI_ERROR_INVALID_CALL;
        target_ = std::make_shared<BackBufferTarget>(PixelBuffer{pixels_.data(), desc_.width, desc_.height, desc_.width * 4});
    }
    target = target_;
    return S_OK;
}

HRESULT SwapChain::ResizeBuffers(std::uint32_t width, std::uint32_t height)
{
    if (target_ && target_.use_count() > 1)
        return DXGI_ERROR_INVALID_CALL;
    if (width == 0 || height == 0) {
        RECT client;
        if (!GetClientRect(window_, client))
            return E_INVALIDARG;
        width = width ? width : static_cast<std::uint32_t>(std::max(1, client.right));
        height = height ? height : static_cast<std::uint32_t>(std::max(1, client.bottom));
    }
    target_.reset();
    desc_.width = width;
    desc_.height = height;
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const std::uint8_t a = byte(background_.a);
    const std::uint8_t bgra[4] = {byte(background_.b * background_.a), byte(background_.g * background_.a),
                                  byte(background_.r * background_.a), a};
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        std::memcpy(&pixels_[i], bgra, 4);
    ++generation_;
    return S_OK;
}

HRESULT SwapChain::Present(const RECT* dirty)
{
    WindowDrawingArea area;
    if (!GetWindowDrawingArea(window_, area))
        return E_INVALIDARG;
    RECT source{0, 0, static_cast<std::int32_t>(desc_.width), static_cast<std::int32_t>(desc_.height)};
    if (dirty && !IntersectRect(source, source, *dirty))
        return S_OK;
    RECT shown{};
    for (const RECT& visible : area.visible) {
        RECT part;
        if (!IntersectRect(part, visible, source))
            continue;
        for (int y = part.top; y < part.bottom; ++y) {
            const int by = area.origin.y + y, bx = area.origin.x + part.left;
            if (by < 0 || by >= int(area.bufferHeight) || bx < 0 || bx + (part.right - part.left) > int(area.bufferWidth))
                continue;
            std::memcpy(area.pixels + std::size_t(by) * area.stride + std::size_t(bx) * 4,
                        pixels_.data() + (std::size_t(y) * desc_.width + std::size_t(part.left)) * 4,
                        std::size_t(part.right - part.left) * 4);
        }
        shown = UnionRect(shown, part);
    }
    if (!IsRectEmpty(shown))
        PresentWindowArea(window_, shown);
    return S_OK;
}

HRESULT CreateSwapChainForWindow(HWND window, std::shared_ptr<SwapChain>& chain)
{
    chain.reset();
    if (!IsWindow(window))
        return E_INVALIDARG;
    if (const HRESULT injected = window_target_internal::TakeCreationFailure(); Failed(injected))
        return injected;
    auto made = std::make_shared<SwapChain>(window);
    if (const HRESULT hr = made->ResizeBuffers(0, 0); Failed(hr))
        return hr;
    chain = std::move(made);
    return S_OK;
}

} // namespace platform::gfx
