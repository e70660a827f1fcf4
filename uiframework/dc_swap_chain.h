// The double buffer of the framework's GDI-style painting: one memory target that only
// grows, drawn in the painted window's client coordinates and copied to the window when the
// frame ends. One instance serves every window; painting happens on one thread, never nested.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/render_target.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"

namespace CVCTRL {

class CDCSwapChain {
public:
    // False without a target, with a frame already open, or for a rectangle that is empty
    // or does not reach into positive coordinates.
    bool Begin(HWND target, const RECT& rect);
    // Copies the rectangle to the window at the same position and closes the frame.
    void End();
    platform::gfx::RenderTarget* Memory() { return memory_.get(); }
    SIZE BitmapSize() const { return {static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)}; }

    static CDCSwapChain& Shared();

private:
    HWND target_ = 0;
    RECT rect_;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::shared_ptr<platform::gfx::RenderTarget> memory_;
    int saved_ = 0;
};

} // namespace CVCTRL
