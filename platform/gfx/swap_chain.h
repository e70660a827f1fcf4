// A swap chain for a window: buffers of the window's client size that a drawing target draws
// into, shown by Present, which copies the back buffer (or one dirty rectangle of it) into
// the window's part of its top-level window's back buffer. The back buffer keeps its
// contents between frames. It belongs to the window's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/render_target.h"
#include "platform/gfx/types.h"
#include "platform/result.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"

namespace platform::gfx {

struct SwapChainDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bufferCount = 2;
};

class SwapChain {
public:
    explicit SwapChain(HWND window);
    SwapChain(const SwapChain&) = delete;
    SwapChain& operator=(const SwapChain&) = delete;

    HRESULT GetDesc(SwapChainDesc& desc) const;
    // A drawing target over the back buffer; the same one until the buffers are resized.
    HRESULT GetBackBuffer(std::shared_ptr<RenderTarget>& target);
    // New buffers of the size (0: the window's client size), cleared to the background colour.
    // DXGI_ERROR_INVALID_CALL while a back-buffer target is still held outside the chain.
    HRESULT ResizeBuffers(std::uint32_t width, std::uint32_t height);
    // Shows the back buffer; only the dirty rectangle when one is given.
    HRESULT Present(const RECT* dirty);
    void SetBackgroundColor(const ColorF& color) { background_ = color; }
    // How many times the buffers were made (1 after creation).
    int BufferGeneration() const { return generation_; }

private:
    HWND window_;
    SwapChainDesc desc_;
    std::vector<std::uint8_t> pixels_;
    std::shared_ptr<RenderTarget> target_;
    ColorF background_{0, 0, 0, 1};
    int generation_ = 0;
};

// Buffers of the window's client size. E_INVALIDARG for a window that does not exist;
// the window-target test hooks apply (window_render_target.h).
HRESULT CreateSwapChainForWindow(HWND window, std::shared_ptr<SwapChain>& chain);

} // namespace platform::gfx
