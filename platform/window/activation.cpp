#include "platform/window/activation.h"

#include <algorithm>

#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace platform {

using namespace window_internal;

namespace window_internal {

void RaiseTopLevelLocked(State& s, HWND window)
{
    std::erase(s.topLevels, window);
    s.topLevels.insert(s.topLevels.begin(), window);
    // What the window owns goes above it, in the order it had among itself.
    std::vector<HWND> owned;
    for (HWND top : s.topLevels)
        if (WindowData* t = s.Find(top); t && t->owner == window)
            owned.push_back(top);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        RaiseTopLevelLocked(s, *it);
}

} // namespace window_internal

namespace {

// The last window told it became active (focus changes make windows active silently, so the
// table's active window may already be the new one). Guarded by the window table's mutex.
HWND g_announced = 0;

// The window's top-level window and those it owns, topmost first.
std::vector<HWND> RaisedGroup(State& s, HWND top)
{
    std::vector<HWND> group;
    for (HWND h : s.topLevels) {
        for (WindowData* w = s.Find(h); w; w = w->owner ? s.Find(w->owner) : nullptr) {
            if (w->handle == top) {
                group.push_back(h);
                break;
            }
        }
    }
    return group;
}

} // namespace

HWND SetActiveWindow(HWND window)
{
    State& s = Windows();
    HWND old = 0, top = 0;
    bool focusLeaves = false;
    std::vector<HWND> raised;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.TopLevelOf(s.Find(window));
        if (!w || !w->Visible() || !w->Enabled() || w->destroying)
            return 0;
        top = w->handle;
        old = g_announced && s.Find(g_announced) ? g_announced : s.active;
        g_announced = top;
        RaiseTopLevelLocked(s, top);
        raised = RaisedGroup(s, top);
        s.active = top;
        focusLeaves = s.focus && s.TopLevelOf(s.Find(s.focus)) != w;
    }
    // The keyboard focus leaves a window of another top-level window.
    if (focusLeaves)
        SetFocus(0);
    for (auto it = raised.rbegin(); it != raised.rend(); ++it)
        Backend().TopLevelRaised(*it);
    if (old == top)
        return old;
    if (old && IsWindow(old))
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(top));
    if (IsWindow(top))
        SendMessage(top, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old));
    return old;
}

bool SetForegroundWindow(HWND window)
{
    if (!IsWindow(window))
        return false;
    SetActiveWindow(window);
    return GetActiveWindow() == GetAncestor(window, GA_ROOT);
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

} // namespace platform
