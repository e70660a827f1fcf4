#include "platform/gfx/window_render_target.h"

#include <mutex>

#include "platform/window/window.h"
#include "platform/window/window_buffer.h"

namespace platform::gfx {

namespace {

struct InjectedFailure {
    HRESULT code = S_OK;
    int count = 0;

    HRESULT Take()
    {
        if (count <= 0)
            return S_OK;
        --count;
        return code;
    }
};

std::mutex g_hooks;
InjectedFailure g_creations;
InjectedFailure g_passes;

bool AreaOf(HWND window, DrawingArea& area)
{
    WindowDrawingArea w;
    if (!GetWindowDrawingArea(window, w))
        return false;
    area.buffer = PixelBuffer{w.pixels, w.bufferWidth, w.bufferHeight, w.stride};
    area.originX = w.origin.x;
    area.originY = w.origin.y;
    area.size = SizeU{static_cast<std::uint32_t>(std::max(0, w.size.cx)), static_cast<std::uint32_t>(std::max(0, w.size.cy))};
    area.visible.clear();
    for (const RECT& r : w.visible)
        area.visible.push_back(RectF{float(r.left), float(r.top), float(r.right), float(r.bottom)});
    area.keep = w.keep;
    return true;
}

} // namespace

WindowRenderTarget::WindowRenderTarget(HWND window)
    : RenderTarget([window](DrawingArea& area) { return AreaOf(window, area); },
                   [window](const DrawingArea& area) {
                       RECT shown{};
                       for (const RectF& r : area.visible)
                           shown = UnionRect(shown, RECT{int(r.left), int(r.top), int(r.right), int(r.bottom)});
                       if (!IsRectEmpty(shown))
                           PresentWindowArea(window, shown);
                   }),
      window_(window)
{
    SetPassCheck(&window_target_internal::TakePassFailure);
}

HRESULT CreateWindowRenderTarget(HWND window, std::shared_ptr<WindowRenderTarget>& target)
{
    target.reset();
    if (!IsWindow(window))
        return E_INVALIDARG;
    if (const HRESULT injected = window_target_internal::TakeCreationFailure(); Failed(injected))
        return injected;
    target = std::make_shared<WindowRenderTarget>(window);
    return S_OK;
}

void FailWindowTargetCreationsForTesting(HRESULT code, int count)
{
    std::lock_guard<std::mutex> hold(g_hooks);
    g_creations = {code, count};
}

void FailWindowTargetPassesForTesting(HRESULT code, int count)
{
    std::lock_guard<std::mutex> hold(g_hooks);
    g_passes = {code, count};
}

namespace window_target_internal {

HRESULT TakeCreationFailure()
{
    std::lock_guard<std::mutex> hold(g_hooks);
    return g_creations.Take();
}

HRESULT TakePassFailure()
{
    std::lock_guard<std::mutex> hold(g_hooks);
    return g_passes.Take();
}

} // namespace window_target_internal

} // namespace platform::gfx
