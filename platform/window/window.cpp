#include "platform/window/window.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/window/backend.h"
#include "platform/window/call_return_hook.h"
#include "platform/window/frame.h"
#include "platform/window/monitor.h"
#include "platform/window/window_internal.h"

namespace platform {

using namespace window_internal;

namespace {

constexpr HWND kDesktopWindow = 1;

void Erase(std::vector<HWND>& list, HWND window) { std::erase(list, window); }

LRESULT Call(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        if (WindowData* w = s.Find(window))
            procedure = w->procedure;
    }
    if (!procedure)
        return 0;
    const LRESULT result = procedure(window, message, wParam, lParam);
    RunCallReturnHooks(window, message, wParam, lParam, result);
    return result;
}

// Removes the window from the tables (its children first); returns the top-level windows
// that went, for the backend.
void Forget(State& s, HWND window, std::vector<HWND>& topLevelsGone)
{
    WindowData* w = s.Find(window);
    if (!w)
        return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        Forget(s, child, topLevelsGone);
    if (w->parent) {
        if (WindowData* p = s.Find(w->parent))
            Erase(p->children, window);
    } else {
        Erase(s.topLevels, window);
        topLevelsGone.push_back(window);
    }
    if (s.capture == window)
        s.capture = 0;
    if (s.focus == window)
        s.focus = 0;
    if (s.active == window)
        s.active = 0;
    if (s.lastPress.window == window)
        s.lastPress = {};
    queue_internal::DropWindowMessages(w->thread, window);
    s.windows.erase(window);
}

void CollectPreorder(State& s, HWND window, std::vector<HWND>& out)
{
    WindowData* w = s.Find(window);
    if (!w)
        return;
    out.push_back(window);
    for (HWND child : w->children)
        CollectPreorder(s, child, out);
}

WPARAM SizeType(const WindowData& w)
{
    return w.iconic ? SIZE_MINIMIZED : w.zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// Rectangle minus the covering rectangle, as up to four pieces.
void Subtract(const RECT& r, const RECT& cut, std::vector<RECT>& out)
{
    RECT overlap;
    if (!IntersectRect(overlap, r, cut)) {
        out.push_back(r);
        return;
    }
    if (overlap.top > r.top)
        out.push_back({r.left, r.top, r.right, overlap.top});
    if (overlap.bottom < r.bottom)
        out.push_back({r.left, overlap.bottom, r.right, r.bottom});
    if (overlap.left > r.left)
        out.push_back({r.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < r.right)
        out.push_back({overlap.right, overlap.top, r.right, overlap.bottom});
}

} // namespace

namespace window_internal {

State& Windows()
{
    static State* state = new State; // lives until the process ends
    return *state;
}

} // namespace window_internal

bool RegisterClass(const WNDCLASS& windowClass)
{
    EnsureStarted();
    if (!windowClass.procedure || windowClass.className.empty())
        return false;
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.classes.emplace(windowClass.className, windowClass).second;
}

bool GetClassInfo(const std::string& className, WNDCLASS& out)
{
    EnsureStarted();
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    auto it = s.classes.find(className);
    if (it == s.classes.end())
        return false;
    out = it->second;
    return true;
}

std::string GetClassName(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return w ? w->windowClass.className : std::string();
}

HWND CreateWindowEx(UINT exStyle, const std::string& className, const std::string& windowName, UINT style, int x,
                    int y, int width, int height, HWND parent, std::intptr_t id, void* param)
{
    EnsureStarted();
    Backend();
    queue_internal::EnsureOwnQueue();
    State& s = Windows();
    HWND handle = 0;
    bool topLevel = false;
    CREATESTRUCT create;
    const bool asTopLevel = !(style & WS_CHILD) || !parent || parent == kDesktopWindow;
    const RECT frame = asTopLevel ? Backend().FrameExtents(style) : RECT{};
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        auto cls = s.classes.find(className);
        if (cls == s.classes.end())
            return 0;
        if (parent == kDesktopWindow)
            parent = 0;
        if (parent && !s.Find(parent))
            return 0;
        auto w = std::make_unique<WindowData>();
        handle = s.nextHandle++;
        w->handle = handle;
        w->thread = CurrentThreadId();
        w->windowClass = cls->second;
        w->procedure = cls->second.procedure;
        w->style = style & ~WS_VISIBLE; // shown after creation
        w->exStyle = exStyle;
        w->id = id;
        w->text = windowName;
        topLevel = !(style & WS_CHILD) || !parent;
        if (topLevel) {
            w->owner = parent;
            s.topLevels.insert(s.topLevels.begin(), handle);
        } else {
            w->parent = parent;
            s.Find(parent)->children.push_back(handle); // bottom of the z-order
        }
        w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
        if (topLevel) {
            // Asked for as a window rectangle; the client area is what the frame leaves.
            w->frame = frame;
            w->rect = w->Inner(w->rect);
        }
        s.windows.emplace(handle, std::move(w));
        create = CREATESTRUCT{param, parent, id, height, width, y, x, style, windowName, className, exStyle};
    }
    if (topLevel) {
        // A top-level window starts at the DPI of its monitor, and within its tracking sizes.
        const HMONITOR monitor = MonitorFromRect(RECT{x, y, x + width, y + height}, MONITOR_DEFAULTTONEAREST);
        UINT dpiX = 96, dpiY = 96;
        GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
        MINMAXINFO info{{}, {}, {1, 1}, {INT_MAX, INT_MAX}};
        SendMessage(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        std::lock_guard<std::mutex> hold(s.mutex);
        if (WindowData* w = s.Find(handle)) {
            w->dpi = dpiX;
            RECT outer = w->WindowRect();
            const int cx = std::clamp<int>(outer.right - outer.left, std::max(0, info.ptMinTrackSize.x),
                                           std::max(0, info.ptMaxTrackSize.x));
            const int cy = std::clamp<int>(outer.bottom - outer.top, std::max(0, info.ptMinTrackSize.y),
                                           std::max(0, info.ptMaxTrackSize.y));
            outer.right = outer.left + cx;
            outer.bottom = outer.top + cy;
            w->rect = w->Inner(outer);
        }
    }
    if (!SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    RECT rect;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(handle);
        if (!w)
            return 0;
        rect = w->rect;
    }
    if (topLevel) {
        Backend().TopLevelCreated(handle, rect, windowName);
        // Shown while it was being made, before the display knew it.
        if (IsWindowVisible(handle))
            Backend().TopLevelShown(handle, true);
    }
    SendMessage(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<std::uint16_t>(rect.right - rect.left),
                                                           static_cast<std::uint16_t>(rect.bottom - rect.top)));
    SendMessage(handle, WM_MOVE, 0, MakePointLParam(rect.left, rect.top));
    if (!IsWindow(handle))
        return 0;
    if (style & WS_MAXIMIZE)
        ShowWindow(handle, SW_MAXIMIZE);
    else if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : 0;
}

bool DestroyWindow(HWND window)
{
    State& s = Windows();
    std::vector<HWND> order;
    std::vector<HWND> owned;
    HWND capture = 0;
    bool focusGone = false;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w || w->destroying || w->thread != CurrentThreadId())
            return false;
        CollectPreorder(s, window, order);
        for (HWND h : order)
            s.Find(h)->destroying = true;
        for (HWND top : s.topLevels)
            if (WindowData* t = s.Find(top); t && t->owner == window)
                owned.push_back(top);
        if (std::find(order.begin(), order.end(), s.capture) != order.end()) {
            capture = s.capture;
            s.capture = 0;
        }
        if (std::find(order.begin(), order.end(), s.focus) != order.end()) {
            s.focus = 0;
            focusGone = true;
        }
        for (HWND h : order)
            s.Find(h)->timers.clear();
        const bool shownTopLevel = !w->parent && w->Visible();
        w->style &= ~WS_VISIBLE;
        if (w->parent) {
            if (WindowData* p = s.Find(w->parent)) {
                const RECT area = w->rect;
                InvalidateLocked(s, *p, &area, true);
            }
        } else if (shownTopLevel) {
            // Told below, outside the lock.
        }
    }
    for (HWND o : owned)
        DestroyWindow(o);
    if (focusGone)
        Backend().FocusChanged(0);
    if (capture) {
        Backend().CaptureChanged(0);
        Call(capture, WM_CAPTURECHANGED, 0, 0);
    }
    for (HWND h : order)
        Call(h, WM_DESTROY, 0, 0);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        Call(*it, WM_NCDESTROY, 0, 0);
    std::vector<HWND> gone;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        Forget(s, window, gone);
    }
    for (HWND top : gone)
        Backend().TopLevelDestroyed(top);
    return true;
}

HWND GetDesktopWindow() { return kDesktopWindow; }

bool IsWindow(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.Find(window) != nullptr;
}

bool IsChild(HWND parent, HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    while (w && w->parent) {
        if (w->parent == parent)
            return true;
        w = s.Find(w->parent);
    }
    return false;
}

HWND GetParent(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return !w ? 0 : w->parent ? w->parent : w->owner;
}

HWND GetAncestor(HWND window, UINT flags)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return 0;
    if (flags == GA_PARENT)
        return w->parent ? w->parent : kDesktopWindow;
    return s.TopLevelOf(w)->handle;
}

HWND GetWindow(HWND window, UINT command)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return 0;
    if (command == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (command == GW_OWNER)
        return w->owner;
    const std::vector<HWND>& siblings = w->parent ? s.Find(w->parent)->children : s.topLevels;
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

void EnumChildWindows(HWND parent, const std::function<bool(HWND)>& callback)
{
    std::vector<HWND> order;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        CollectPreorder(s, parent, order);
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        if (IsWindow(order[i]) && !callback(order[i]))
            return;
}

ThreadId GetWindowThreadId(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return w ? w->thread : 0;
}

std::intptr_t GetWindowLongPtr(HWND window, int index)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<std::intptr_t>(w->style);
    case GWL_EXSTYLE: return static_cast<std::intptr_t>(w->exStyle);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<std::intptr_t>(w->procedure);
    default: return 0;
    }
}

std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return 0;
    std::intptr_t old = 0;
    switch (index) {
    case GWL_STYLE:
        old = static_cast<std::intptr_t>(w->style);
        // Visibility and the child bit change only through their own calls.
        w->style = (static_cast<UINT>(value) & ~(WS_VISIBLE | WS_CHILD)) | (w->style & (WS_VISIBLE | WS_CHILD));
        break;
    case GWL_EXSTYLE: old = w->exStyle; w->exStyle = static_cast<UINT>(value); break;
    case GWLP_ID: old = w->id; w->id = value; break;
    case GWLP_USERDATA: old = w->userData; w->userData = value; break;
    case GWLP_WNDPROC:
        old = reinterpret_cast<std::intptr_t>(w->procedure);
        if (value)
            w->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    default: break;
    }
    return old;
}

std::string GetWindowText(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return w ? w->text : std::string();
}

bool SetWindowText(HWND window, const std::string& text)
{
    if (!IsWindow(window))
        return false;
    return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text)) != 0;
}

bool IsWindowVisible(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return w && s.VisibleChain(w);
}

bool IsWindowEnabled(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return w && w->Enabled();
}

bool IsZoomed(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return w && w->zoomed;
}

bool IsIconic(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    return w && w->iconic;
}

namespace {

// Moves and sizes the window (the rectangle in parent or screen coordinates) and tells it.
void Place(HWND window, RECT rect, UINT flags, bool repaint)
{
    State& s = Windows();
    bool topLevel = false;
    RECT old;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return;
        topLevel = !w->parent;
        old = w->WindowRect();
    }
    const bool sized = !(flags & SWP_NOSIZE) &&
                       (rect.right - rect.left != old.right - old.left || rect.bottom - rect.top != old.bottom - old.top);
    if (topLevel && !(flags & SWP_NOSIZE)) {
        MINMAXINFO info{{}, {}, {1, 1}, {INT_MAX, INT_MAX}};
        SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        rect.right = rect.left + std::clamp<int>(rect.right - rect.left, std::max(0, info.ptMinTrackSize.x),
                                                 std::max(0, info.ptMaxTrackSize.x));
        rect.bottom = rect.top + std::clamp<int>(rect.bottom - rect.top, std::max(0, info.ptMinTrackSize.y),
                                                 std::max(0, info.ptMaxTrackSize.y));
    }
    // The rectangle is the window rectangle: for a top-level window, frame included.
    WINDOWPOS pos{window, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags};
    HWND uncoveredParent = 0;
    RECT uncovered{};
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return;
        const RECT current = w->WindowRect();
        if (flags & SWP_NOMOVE) {
            rect = OffsetRect(rect, current.left - rect.left, current.top - rect.top);
            pos.x = rect.left;
            pos.y = rect.top;
        }
        if (flags & SWP_NOSIZE) {
            rect.right = rect.left + (current.right - current.left);
            rect.bottom = rect.top + (current.bottom - current.top);
            pos.cx = current.right - current.left;
            pos.cy = current.bottom - current.top;
        }
        if (rect.left == current.left && rect.top == current.top)
            pos.flags |= SWP_NOMOVE;
        if (rect.right - rect.left == current.right - current.left &&
            rect.bottom - rect.top == current.bottom - current.top)
            pos.flags |= SWP_NOSIZE;
        const RECT before = w->rect;
        w->rect = w->Inner(rect);
        rect = w->rect;
        if (w->parent) {
            if (repaint && s.VisibleChain(w) && !(pos.flags & SWP_NOMOVE && pos.flags & SWP_NOSIZE)) {
                uncoveredParent = w->parent;
                uncovered = before;
                InvalidateTreeLocked(s, *w);
            }
        } else if (sized) {
            // The back buffer takes the new size at the next drawing: everything is drawn again.
            InvalidateTreeLocked(s, *w);
        }
    }
    // The area a child left is drawn again by its parent and the siblings it lay over.
    if (uncoveredParent)
        window_internal::InvalidateTreeArea(uncoveredParent, uncovered);
    if (topLevel)
        Backend().TopLevelMoved(window, rect);
    SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // A menu bar spans the window: it is drawn again at its new width.
    if (topLevel && sized && GetMenuBarHeight(window) > 0)
        PostMessage(window, WM_NCPAINT, 0, 0);
    if (topLevel)
        window_internal::CheckWindowDpi(window);
}

} // namespace

bool ShowWindow(HWND window, int command)
{
    State& s = Windows();
    bool wasVisible = false;
    bool show = command != SW_HIDE;
    bool topLevel = false;
    RECT target{};
    bool place = false;
    WPARAM sizeType = SIZE_RESTORED;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return false;
        wasVisible = w->Visible();
        topLevel = !w->parent;
        // A minimised window is not zoomed; it remembers whether it was, and a restore brings
        // back that state: a maximised window minimised and restored is maximised again.
        const bool restoreToZoomed = command == SW_RESTORE && w->iconic && w->restoreZoomed;
        if ((command == SW_MAXIMIZE && !w->zoomed) || restoreToZoomed) {
            if (!w->iconic)
                w->restoreRect = w->rect;
            w->zoomed = true;
            w->iconic = false;
            w->restoreZoomed = false;
            place = true;
            sizeType = SIZE_MAXIMIZED;
        } else if ((command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) && !w->iconic) {
            if (!w->zoomed)
                w->restoreRect = w->rect;
            w->restoreZoomed = w->zoomed;
            w->zoomed = false;
            w->iconic = true;
            sizeType = SIZE_MINIMIZED;
        } else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && (w->zoomed || w->iconic)) {
            w->zoomed = false;
            w->iconic = false;
            w->restoreZoomed = false;
            target = w->Outer(w->restoreRect);
            place = true;
        }
    }
    if (place && sizeType == SIZE_MAXIMIZED) {
        MONITORINFOEX info;
        GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), info);
        target = info.rcWork;
        if (!topLevel) {
            RECT client;
            GetClientRect(GetParent(window), client);
            target = client;
        }
    }
    if (show != wasVisible)
        SendMessage(window, WM_SHOWWINDOW, show, 0);
    HWND uncoveredParent = 0;
    RECT uncovered{};
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return wasVisible;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        if (show != wasVisible) {
            if (show) {
                InvalidateTreeLocked(s, *w);
                if (topLevel)
                    RaiseTopLevelLocked(s, window);
            } else if (w->parent) {
                uncoveredParent = w->parent;
                uncovered = w->rect;
            }
        }
    }
    // Uncovered windows: a hidden child's parent and the siblings (and their children) it
    // lay over draw that area again.
    if (uncoveredParent)
        window_internal::InvalidateTreeArea(uncoveredParent, uncovered);
    if (topLevel && show != wasVisible)
        Backend().TopLevelShown(window, show);
    if (place)
        Place(window, target, SWP_STATECHANGED, true);
    else if (sizeType == SIZE_MINIMIZED)
        SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
    return wasVisible;
}

bool EnableWindow(HWND window, bool enable)
{
    State& s = Windows();
    bool wasDisabled = false;
    bool released = false;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return false;
        wasDisabled = !w->Enabled();
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        if (!enable && s.capture == window) {
            s.capture = 0;
            released = true;
        }
    }
    if (released)
        Backend().CaptureChanged(0);
    if (!enable && GetFocus() == window)
        SetFocus(0);
    SendMessage(window, WM_ENABLE, enable, 0);
    return wasDisabled;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint)
{
    if (!IsWindow(window))
        return false;
    Place(window, RECT{x, y, x + std::max(0, width), y + std::max(0, height)}, SWP_NOZORDER, repaint);
    return true;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    State& s = Windows();
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return false;
        if (!(flags & SWP_NOZORDER)) {
            std::vector<HWND>& siblings = w->parent ? s.Find(w->parent)->children : s.topLevels;
            Erase(siblings, window);
            auto at = insertAfter == HWND_TOP ? siblings.begin() : std::find(siblings.begin(), siblings.end(), insertAfter);
            siblings.insert(at == siblings.end() ? at : (insertAfter == HWND_TOP ? at : at + 1), window);
        }
    }
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    if (!(flags & SWP_NOMOVE && flags & SWP_NOSIZE))
        Place(window, RECT{x, y, x + std::max(0, width), y + std::max(0, height)}, flags, !(flags & SWP_NOREDRAW));
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOW);
    return true;
}

bool GetWindowRect(HWND window, RECT& out)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    const POINT origin = s.ScreenOrigin(w);
    out = {origin.x, origin.y, origin.x + w->Width(), origin.y + w->Height()};
    if (!w->parent)
        out = w->Outer(out);
    return true;
}

bool GetClientRect(HWND window, RECT& out)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    out = {0, 0, w->Width(), w->Height()};
    return true;
}

bool ClientToScreen(HWND window, POINT& point)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    const POINT origin = s.ScreenOrigin(w);
    point.x += origin.x;
    point.y += origin.y;
    return true;
}

bool ScreenToClient(HWND window, POINT& point)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w)
        return false;
    const POINT origin = s.ScreenOrigin(w);
    point.x -= origin.x;
    point.y -= origin.y;
    return true;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const ThreadId owner = GetWindowThreadId(window);
    if (owner == 0)
        return 0;
    if (owner == CurrentThreadId())
        return Call(window, message, wParam, lParam);
    std::intptr_t result = 0;
    queue_internal::SendToThread(
        owner, [=] { return IsWindow(window) ? Call(window, message, wParam, lParam) : 0; }, result);
    return result;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const ThreadId owner = GetWindowThreadId(window);
    if (owner == 0)
        return false;
    return queue_internal::PostWindowMessage(owner, Message{window, message, wParam, lParam});
}

bool PeekMessage(Message& out, HWND window, UINT first, UINT last, UINT removeFlags)
{
    EnsureStarted();
    return queue_internal::Peek(out, window, first, last, (removeFlags & PM_REMOVE) != 0);
}

LRESULT DispatchMessage(const Message& message)
{
    if (message.window == 0)
        return 0;
    const LRESULT result = Call(message.window, message.message, message.wParam, message.lParam);
    if (message.message == WM_PAINT)
        window_internal::PaintDispatched(message.window);
    return result;
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: return 1;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        WPARAM sizeType = SIZE_RESTORED;
        RECT client{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy};
        {
            State& s = Windows();
            std::lock_guard<std::mutex> hold(s.mutex);
            if (WindowData* w = s.Find(window)) {
                sizeType = SizeType(*w);
                client = w->rect; // the client area's size and origin, whatever the frame
            }
        }
        if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_STATECHANGED))
            SendMessage(window, WM_SIZE, sizeType,
                        MAKELPARAM(static_cast<std::uint16_t>(client.right - client.left),
                                   static_cast<std::uint16_t>(client.bottom - client.top)));
        if (!(pos->flags & SWP_NOMOVE))
            SendMessage(window, WM_MOVE, 0, MakePointLParam(client.left, client.top));
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, paint);
        EndPaint(window, paint);
        return 0;
    }
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const std::string*>(lParam);
        bool top = false;
        {
            State& s = Windows();
            std::lock_guard<std::mutex> hold(s.mutex);
            WindowData* w = s.Find(window);
            if (!w)
                return 0;
            w->text = text ? *text : std::string();
            top = !w->parent;
        }
        if (top)
            Backend().TopLevelTitle(window, text ? *text : std::string());
        return 1;
    }
    case WM_NCPAINT:
        if (const MenuBarHooks hooks = GetMenuBarHooks(); hooks.paint && GetMenuBarHeight(window) > 0)
            hooks.paint(window);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (const MenuBarHooks hooks = GetMenuBarHooks(); hooks.click && static_cast<LRESULT>(wParam) == HTMENU)
            hooks.click(window, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_SETCURSOR: {
        const HWND parent = GetAncestor(window, GA_PARENT);
        if (parent != kDesktopWindow && SendMessage(parent, WM_SETCURSOR, wParam, lParam))
            return 1;
        WNDCLASS cls;
        if (GetClassInfo(GetClassName(window), cls) && cls.cursor)
            SetCursor(cls.cursor);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        const HWND parent = GetAncestor(window, GA_PARENT);
        return parent != kDesktopWindow ? SendMessage(parent, message, wParam, lParam) : 0;
    }
    case WM_SETREDRAW: {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        if (WindowData* w = s.Find(window)) {
            w->redrawOff = wParam == 0;
            if (!w->redrawOff)
                queue_internal::Wake(w->thread);
        }
        return 0;
    }
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_WINDOWLOSTFROMDISPLAY: window_internal::RemakeOnDisplay(window); return 0;
    default: return 0;
    }
}

HWND WindowFromPoint(POINT screen)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return HitTestLocked(s, screen, false);
}

UINT GetDpiForWindow(HWND window)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.TopLevelOf(s.Find(window));
    return w ? w->dpi : 0;
}

namespace window_internal {

void RemakeOnDisplay(HWND window)
{
    RECT client;
    std::string text;
    bool shown = false;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w || w->parent || w->destroying)
            return;
        client = w->rect;
        text = w->text;
        shown = w->Visible();
    }
    Backend().TopLevelCreated(window, client, text);
    if (shown)
        Backend().TopLevelShown(window, true);
    if (GetCapture() == window)
        Backend().CaptureChanged(window);
    // Its pixels are drawn again: the menu bar and the whole client area with its children.
    if (GetMenuBarHeight(window) > 0)
        PostMessage(window, WM_NCPAINT, 0, 0);
    InvalidateTreeArea(window, RECT{0, 0, client.right - client.left, client.bottom - client.top});
}

void CheckWindowDpi(HWND window)
{
    RECT rect;
    UINT old = 0;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w || w->parent)
            return;
        rect = w->zoomed || w->iconic ? w->restoreRect : w->rect;
        old = w->dpi;
    }
    UINT dpiX = 96, dpiY = 96;
    if (Failed(GetDpiForMonitor(MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) ||
        dpiX == old || old == 0)
        return;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return;
        w->dpi = dpiX;
        rect = w->WindowRect();
    }
    // The suggested rectangle keeps the top-left corner and scales the size to the new DPI.
    const auto scale = [&](int length) { return static_cast<int>(std::lround(double(length) * dpiX / old)); };
    RECT suggested{rect.left, rect.top, rect.left + scale(rect.right - rect.left),
                   rect.top + scale(rect.bottom - rect.top)};
    SendMessage(window, WM_DPICHANGED, static_cast<WPARAM>(MAKELPARAM(static_cast<std::uint16_t>(dpiX),
                                                                      static_cast<std::uint16_t>(dpiY))),
                reinterpret_cast<LPARAM>(&suggested));
}

// The parts of the window's client area that show: inside every ancestor, not under a
// sibling above it (or above an ancestor) and not under a child.
std::vector<RECT> VisibleParts(State& s, WindowData* w)
{
    std::vector<RECT> parts;
    if (!s.VisibleChain(w) || w->iconic)
        return parts;
    const POINT origin = s.OriginInTopLevel(w);
    RECT visible{origin.x, origin.y, origin.x + w->Width(), origin.y + w->Height()};
    std::vector<RECT> covers;
    for (HWND c : w->children)
        if (WindowData* child = s.Find(c); child && child->Visible())
            covers.push_back(OffsetRect(child->rect, origin.x, origin.y));
    for (WindowData* at = w; at->parent;) {
        WindowData* parent = s.Find(at->parent);
        const POINT parentOrigin = s.OriginInTopLevel(parent);
        RECT bounds{parentOrigin.x, parentOrigin.y, parentOrigin.x + parent->Width(), parentOrigin.y + parent->Height()};
        if (!IntersectRect(visible, visible, bounds))
            return parts;
        for (HWND sibling : parent->children) {
            if (sibling == at->handle)
                break;
            if (WindowData* other = s.Find(sibling); other && other->Visible())
                covers.push_back(OffsetRect(other->rect, parentOrigin.x, parentOrigin.y));
        }
        at = parent;
    }
    parts.push_back(visible);
    for (const RECT& cover : covers) {
        std::vector<RECT> next;
        for (const RECT& part : parts)
            Subtract(part, cover, next);
        parts.swap(next);
    }
    // The window's region and those of its ancestors cut away what lies outside them.
    for (WindowData* at = w; at; at = at->parent ? s.Find(at->parent) : nullptr) {
        if (!at->hasRegion)
            continue;
        std::vector<RECT> next;
        for (const RECT& shape : s.RegionInTopLevel(at))
            for (const RECT& part : parts)
                if (RECT both; IntersectRect(both, part, shape))
                    next.push_back(both);
        parts.swap(next);
    }
    for (RECT& part : parts)
        part = OffsetRect(part, -origin.x, -origin.y);
    return parts;
}

} // namespace window_internal

} // namespace platform
