#include "platform/window/frame.h"

#include <algorithm>
#include <mutex>

#include "platform/window/backend.h"
#include "platform/window/window.h"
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
    return w && !w->parent ? w->Surround() : RECT{};
}

int GetMenuBarHeight(HWND window)
{
    window_internal::State& s = window_internal::Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    window_internal::WindowData* w = s.Find(window);
    return w && !w->parent ? w->menuBar : 0;
}

bool SetMenuBarHeight(HWND window, int height)
{
    window_internal::State& s = window_internal::Windows();
    RECT client;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        window_internal::WindowData* w = s.Find(window);
        if (!w || w->parent)
            return false;
        height = std::max(0, height);
        if (w->menuBar == height)
            return true;
        const RECT outer = w->WindowRect();
        w->menuBar = height;
        w->rect = w->Inner(outer);
        client = w->rect;
        // The back buffer takes the new client size at the next drawing.
        window_internal::InvalidateTreeLocked(s, *w);
    }
    Backend().TopLevelMenuBar(window);
    SendMessage(window, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<std::uint16_t>(client.right - client.left),
                           static_cast<std::uint16_t>(client.bottom - client.top)));
    return true;
}

namespace {

std::mutex g_hooksMutex;
MenuBarHooks g_hooks;

} // namespace

void SetMenuBarHooks(const MenuBarHooks& hooks)
{
    std::lock_guard<std::mutex> hold(g_hooksMutex);
    g_hooks = hooks;
}

MenuBarHooks GetMenuBarHooks()
{
    std::lock_guard<std::mutex> hold(g_hooksMutex);
    return g_hooks;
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
