#include "platform/window/reparent.h"

#include "platform/thread/thread_id.h"
#include "platform/window/window_internal.h"

namespace platform {

using window_internal::State;
using window_internal::WindowData;

HWND SetParent(HWND child, HWND newParent)
{
    State& s = window_internal::Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(child);
    WindowData* to = s.Find(newParent);
    if (!w || !to || !w->parent || w->thread != CurrentThreadId() || to->thread != w->thread)
        return 0;
    for (WindowData* a = to; a; a = a->parent ? s.Find(a->parent) : nullptr)
        if (a == w)
            return 0;
    const HWND previous = w->parent;
    if (previous == newParent)
        return previous;
    if (WindowData* from = s.Find(previous)) {
        std::erase(from->children, child);
        if (w->Visible()) {
            const RECT area = w->rect;
            window_internal::InvalidateLocked(s, *from, &area, true);
        }
    }
    w->parent = newParent;
    to->children.insert(to->children.begin(), child);
    if (w->Visible())
        window_internal::InvalidateTreeLocked(s, *w);
    return previous;
}

} // namespace platform
