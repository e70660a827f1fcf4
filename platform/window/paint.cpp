// Update areas, WM_PAINT and WM_TIMER: both are made on demand when a thread looks at its
// queue and nothing else waits.
#include <algorithm>

#include "platform/system/clock.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace platform {

using namespace window_internal;

namespace {

// A window still invalid after its WM_PAINT was handled (its drawing failed, or it asked to
// be drawn again) is painted again only after this pause, so a paint that keeps failing
// costs a few tries a second instead of a whole processor.
constexpr std::int64_t kRepaintPauseMilliseconds = 50;
// As the system does, timers run no faster than this.
constexpr UINT kMinimumTimerPeriod = 10;

RECT ClientRect(const WindowData& w) { return {0, 0, w.Width(), w.Height()}; }

bool WantsMessage(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

WindowData* FindPaintable(State& s, HWND window, ThreadId thread, HWND filter, std::int64_t now, std::int64_t& wakeAt)
{
    WindowData* w = s.Find(window);
    if (!w || !w->Visible() || w->iconic || w->redrawOff)
        return nullptr;
    if (w->thread == thread && (filter == 0 || filter == window) && !IsRectEmpty(w->update)) {
        if (w->paintHoldUntil <= now)
            return w;
        wakeAt = std::min(wakeAt, w->paintHoldUntil);
    }
    // Parents first; among siblings the bottom one first, so the topmost is drawn last.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (WindowData* found = FindPaintable(s, *it, thread, filter, now, wakeAt))
            return found;
    return nullptr;
}

void CollectTree(State& s, WindowData& w, std::vector<WindowData*>& out)
{
    out.push_back(&w);
    for (HWND c : w.children)
        if (WindowData* child = s.Find(c))
            CollectTree(s, *child, out);
}

} // namespace

namespace window_internal {

void InvalidateLocked(State& s, WindowData& w, const RECT* rect, bool erase)
{
    RECT area = ClientRect(w);
    if (rect && !IntersectRect(area, area, *rect))
        return;
    if (IsRectEmpty(area))
        return;
    if (IsRectEmpty(w.update))
        w.paintHoldUntil = 0;
    w.update = UnionRect(w.update, area);
    w.erase = w.erase || erase;
    (void)s;
    queue_internal::Wake(w.thread);
}

void InvalidateTreeLocked(State& s, WindowData& w)
{
    std::vector<WindowData*> tree;
    CollectTree(s, w, tree);
    for (WindowData* each : tree)
        InvalidateLocked(s, *each, nullptr, true);
}

void InvalidateTreeArea(HWND window, const RECT& area)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return;
    std::vector<WindowData*> tree;
    CollectTree(s, *w, tree);
    const POINT base = s.OriginInTopLevel(w);
    for (WindowData* each : tree) {
        const POINT origin = s.OriginInTopLevel(each);
        const RECT local = OffsetRect(area, base.x - origin.x, base.y - origin.y);
        InvalidateLocked(s, *each, &local, each == w);
    }
}

bool SynthesizeMessage(Message& out, HWND window, UINT first, UINT last, bool remove, std::int64_t& wakeAt)
{
    State& s = Windows();
    const ThreadId thread = CurrentThreadId();
    const std::int64_t now = MonotonicMilliseconds();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (WantsMessage(WM_PAINT, first, last)) {
        for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
            if (WindowData* w = FindPaintable(s, *it, thread, window, now, wakeAt)) {
                out = Message{w->handle, WM_PAINT, 0, 0};
                return true;
            }
        }
    }
    if (!WantsMessage(WM_TIMER, first, last))
        return false;
    WindowData* soonest = nullptr;
    Timer* soonestTimer = nullptr;
    for (auto& [handle, w] : s.windows) {
        if (w->thread != thread || (window != 0 && handle != window))
            continue;
        for (Timer& t : w->timers) {
            if (!soonestTimer || t.due < soonestTimer->due) {
                soonest = w.get();
                soonestTimer = &t;
            }
        }
    }
    if (!soonestTimer)
        return false;
    if (soonestTimer->due > now) {
        wakeAt = std::min(wakeAt, soonestTimer->due);
        return false;
    }
    out = Message{soonest->handle, WM_TIMER, soonestTimer->id, 0};
    if (remove)
        soonestTimer->due = now + soonestTimer->period;
    return true;
}

void PaintDispatched(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (WindowData* w = s.Find(window); w && !IsRectEmpty(w->update))
        w->paintHoldUntil = MonotonicMilliseconds() + kRepaintPauseMilliseconds;
}

} // namespace window_internal

bool InvalidateRect(HWND window, const RECT* rect, bool erase)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    InvalidateLocked(s, *w, rect, erase);
    return true;
}

bool ValidateRect(HWND window, const RECT* rect)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    RECT overlap;
    if (!rect || (IntersectRect(overlap, w->update, *rect) && overlap == w->update)) {
        w->update = {};
        w->erase = false;
        w->paintHoldUntil = 0;
        return true;
    }
    if (!IntersectRect(overlap, w->update, *rect))
        return true;
    // The update area is one rectangle: what is left of it is bounded again.
    RECT left{};
    const RECT& u = w->update;
    if (overlap.left == u.left && overlap.right == u.right) {
        if (overlap.top == u.top)
            left = {u.left, overlap.bottom, u.right, u.bottom};
        else if (overlap.bottom == u.bottom)
            left = {u.left, u.top, u.right, overlap.top};
        else
            left = u;
    } else if (overlap.top == u.top && overlap.bottom == u.bottom) {
        if (overlap.left == u.left)
            left = {overlap.right, u.top, u.right, u.bottom};
        else if (overlap.right == u.right)
            left = {u.left, u.top, overlap.left, u.bottom};
        else
            left = u;
    } else {
        left = u;
    }
    w->update = left;
    return true;
}

bool GetUpdateRect(HWND window, RECT* rect, bool erase)
{
    bool sendErase = false;
    bool invalid = false;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return false;
        if (rect)
            *rect = w->update;
        invalid = !IsRectEmpty(w->update);
        if (erase && invalid && w->erase) {
            w->erase = false;
            sendErase = true;
        }
    }
    if (sendErase)
        SendMessage(window, WM_ERASEBKGND, 0, 0);
    return invalid;
}

bool UpdateWindow(HWND window)
{
    bool paint = false;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return false;
        paint = !IsRectEmpty(w->update) && s.VisibleChain(w) && !w->redrawOff;
    }
    if (paint) {
        SendMessage(window, WM_PAINT, 0, 0);
        window_internal::PaintDispatched(window);
    }
    return true;
}

bool BeginPaint(HWND window, PAINTSTRUCT& paint)
{
    paint = {};
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return false;
        paint.rcPaint = w->update;
        paint.fErase = w->erase;
        w->update = {};
        w->erase = false;
        w->paintHoldUntil = 0;
    }
    if (paint.fErase)
        paint.fErase = SendMessage(window, WM_ERASEBKGND, 0, 0) == 0;
    return true;
}

bool EndPaint(HWND window, const PAINTSTRUCT& /*paint*/) { return IsWindow(window); }

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT milliseconds)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w || w->destroying)
        return 0;
    const UINT period = std::max(milliseconds, kMinimumTimerPeriod);
    const std::int64_t due = MonotonicMilliseconds() + period;
    auto it = std::find_if(w->timers.begin(), w->timers.end(), [&](const Timer& t) { return t.id == id; });
    if (it != w->timers.end())
        *it = Timer{id, period, due};
    else
        w->timers.push_back(Timer{id, period, due});
    queue_internal::Wake(w->thread);
    return id;
}

bool KillTimer(HWND window, std::uintptr_t id)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    return std::erase_if(w->timers, [&](const Timer& t) { return t.id == id; }) > 0;
}

} // namespace platform
