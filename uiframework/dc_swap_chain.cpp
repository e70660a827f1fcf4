#include "uiframework/dc_swap_chain.h"

#include <algorithm>
#include <cstring>

#include "imageprocess/d2d_factory.h"
#include "platform/window/window.h"
#include "platform/window/window_buffer.h"

namespace CVCTRL {

CDCSwapChain& CDCSwapChain::Shared()
{
    static auto* chain = new CDCSwapChain; // lives until the process ends
    return *chain;
}

bool CDCSwapChain::Begin(HWND target, const RECT& rect)
{
    if (!target || saved_ || IsRectEmpty(rect) || rect.right <= 0 || rect.bottom <= 0)
        return false;
    const auto needW = static_cast<std::uint32_t>(rect.right);
    const auto needH = static_cast<std::uint32_t>(rect.bottom);
    if (!memory_ || needW > width_ || needH > height_) {
        platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
        if (!factory)
            return false;
        width_ = std::max(width_, needW);
        height_ = std::max(height_, needH);
        pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
        memory_.reset();
        const platform::gfx::PixelBuffer buffer{pixels_.data(), width_, height_, width_ * 4};
        if (Failed(factory->CreateBitmapRenderTarget(buffer, memory_)))
            return false;
    }
    target_ = target;
    rect_ = rect;
    memory_->BeginDraw();
    saved_ = 1;
    return true;
}

void CDCSwapChain::End()
{
    if (!saved_)
        return;
    memory_->EndDraw();
    saved_ = 0;
    platform::WindowDrawingArea area;
    const HWND target = target_;
    target_ = 0;
    if (!platform::GetWindowDrawingArea(target, area))
        return;
    RECT shown{};
    for (const RECT& visible : area.visible) {
        RECT part;
        if (!IntersectRect(part, visible, rect_) || !IntersectRect(part, part, RECT{0, 0, int(width_), int(height_)}))
            continue;
        for (int y = part.top; y < part.bottom; ++y) {
            const int by = area.origin.y + y;
            const int bx = area.origin.x + part.left;
            if (by < 0 || by >= int(area.bufferHeight) || bx < 0 || bx + (part.right - part.left) > int(area.bufferWidth))
                continue;
            std::memcpy(area.pixels + std::size_t(by) * area.stride + std::size_t(bx) * 4,
                        pixels_.data() + std::size_t(y) * width_ * 4 + std::size_t(part.left) * 4,
                        std::size_t(part.right - part.left) * 4);
        }
        shown = UnionRect(shown, part);
    }
    if (!IsRectEmpty(shown))
        platform::PresentWindowArea(target, shown);
}

} // namespace CVCTRL
