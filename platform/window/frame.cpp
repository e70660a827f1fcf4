#include "platform/window/frame.h"

#include "platform/window/backend.h"
#include "platform/window/window_internal.h"

namespace platform {

RECT DesignedFrame(UINT style)
{
    if ((style & WS_CAPTION) == WS_CAPTION)
        return {kDesignedBorder, kDesignedBorder + kDesignedCaption, kDesignedBorder, kDesignedBorder};
    if (style & (WS_BORDER | WS_THICKFRAME))
        return {1, 1, 1, 1};
    return {};
}

RECT WindowBackend::FrameExtents(UINT style) { return DesignedFrame(style); }

bool AdjustWindowRect(RECT& rect, UINT style, bool /*menu*/)
{
    const RECT frame = (style & WS_CHILD) ? RECT{} : Backend().FrameExtents(style);
    rect.left -= frame.left;
    rect.top -= frame.top;
    rect.right += frame.right;
    rect.bottom += frame.bottom;
    return true;
}

RECT GetWindowFrame(HWND window)
{
    window_internal::State& s = window_internal::Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    window_internal::WindowData* w = s.Find(window);
    return w && !w->parent ? w->frame : RECT{};
}

namespace window_internal {

void SetTopLevelFrame(HWND window, const RECT& frame)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (WindowData* w = s.Find(window); w && !w->parent && (w->style & WS_CAPTION) == WS_CAPTION)
        w->frame = frame;
}

} // namespace window_internal

} // namespace platform
