// Inside the window layer only: the window table and the state the window, paint, input and
// monitor units share. One lock guards it all; window procedures always run without it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/thread/queue_internal.h"
#include "platform/window/window.h"

namespace platform::window_internal {

struct Timer {
    std::uintptr_t id = 0;
    UINT period = 0;
    std::int64_t due = 0;
};

struct BackBuffer {
    std::vector<std::uint8_t> pixels; // 32bppPBGRA, stride width × 4
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct WindowData {
    HWND handle = 0;
    ThreadId thread = 0;
    WNDCLASS windowClass;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    UINT exStyle = 0;
    std::intptr_t id = 0;
    std::intptr_t userData = 0;
    std::string text;
    HWND parent = 0; // child windows only
    HWND owner = 0;  // top-level windows only
    std::vector<HWND> children; // topmost first
    RECT rect;                  // client area: parent client or screen coordinates
    RECT frame;                 // top-level windows: the frame's thickness on each side
    int menuBar = 0;            // top-level windows: the menu bar's height below the frame
    RECT restoreRect;           // the last normal rectangle while zoomed or iconic
    bool zoomed = false;
    bool iconic = false;
    bool restoreZoomed = false; // minimised from maximised: a restore maximises it again
    bool destroying = false;
    RECT update;
    bool erase = false;
    std::int64_t paintHoldUntil = 0;
    std::vector<Timer> timers;
    UINT dpi = 96; // top-level windows
    bool trackLeave = false;
    bool redrawOff = false; // WM_SETREDRAW 0: neither it nor its children are painted
    std::shared_ptr<BackBuffer> buffer; // top-level windows, made at their first drawing
    bool hasRegion = false;     // SetWindowRgn: the window shows and takes the pointer
    std::vector<RECT> region;   // only inside these (window coordinates)

    bool IsChild() const { return parent != 0; }
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
    // The window rectangle: the client area with the frame round it.
    RECT WindowRect() const { return Outer(rect); }
    // What lies round the client area: the frame, with the menu bar under its top.
    RECT Surround() const { return {frame.left, frame.top + menuBar, frame.right, frame.bottom}; }
    RECT Outer(const RECT& client) const
    {
        const RECT f = Surround();
        return {client.left - f.left, client.top - f.top, client.right + f.right, client.bottom + f.bottom};
    }
    RECT Inner(const RECT& outer) const
    {
        const RECT f = Surround();
        const int left = outer.left + f.left, top = outer.top + f.top;
        return {left, top, std::max(left, outer.right - f.right), std::max(top, outer.bottom - f.bottom)};
    }
};

struct LastPress {
    HWND window = 0;
    UINT message = 0;
    std::int64_t time = 0;
    POINT point;
};

struct State {
    std::mutex mutex;
    std::map<HWND, std::unique_ptr<WindowData>> windows;
    std::vector<HWND> topLevels; // topmost first
    std::map<std::string, WNDCLASS> classes;
    HWND nextHandle = 0x10;
    HWND capture = 0;
    HWND focus = 0;
    HWND active = 0;
    POINT cursorPos;
    queue_internal::KeySnapshot asyncKeys;
    queue_internal::KeySnapshot toggles;
    LastPress lastPress;
    HCURSOR cursor = 0;
    HCURSOR cursorOverride = 0; // shown instead of `cursor` while set

    // Callers hold the mutex.
    WindowData* Find(HWND window)
    {
        auto it = windows.find(window);
        return it == windows.end() ? nullptr : it->second.get();
    }
    WindowData* TopLevelOf(WindowData* w)
    {
        while (w && w->parent)
            w = Find(w->parent);
        return w;
    }
    // The window's client origin in screen coordinates.
    POINT ScreenOrigin(const WindowData* w)
    {
        POINT p{0, 0};
        while (w) {
            p.x += w->rect.left;
            p.y += w->rect.top;
            w = w->parent ? Find(w->parent) : nullptr;
        }
        return p;
    }
    // The window's client origin in its top-level window's client coordinates.
    POINT OriginInTopLevel(const WindowData* w)
    {
        POINT p{0, 0};
        while (w && w->parent) {
            p.x += w->rect.left;
            p.y += w->rect.top;
            w = Find(w->parent);
        }
        return p;
    }
    // The window's region in its top-level window's client coordinates.
    std::vector<RECT> RegionInTopLevel(const WindowData* w)
    {
        const POINT origin = OriginInTopLevel(w);
        const int dx = origin.x - (w->IsChild() ? 0 : w->Surround().left);
        const int dy = origin.y - (w->IsChild() ? 0 : w->Surround().top);
        std::vector<RECT> rects;
        for (const RECT& r : w->region)
            rects.push_back(OffsetRect(r, dx, dy));
        return rects;
    }
    // Whether a point of the window's client area is inside its region (when it has one).
    static bool InRegion(const WindowData* w, POINT client)
    {
        if (!w->hasRegion)
            return true;
        const POINT p{client.x + (w->IsChild() ? 0 : w->Surround().left),
                      client.y + (w->IsChild() ? 0 : w->Surround().top)};
        return std::any_of(w->region.begin(), w->region.end(), [&](const RECT& r) {
            return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
        });
    }
    bool VisibleChain(const WindowData* w)
    {
        while (w) {
            if (!w->Visible())
                return false;
            w = w->parent ? Find(w->parent) : nullptr;
        }
        return true;
    }
};

State& Windows();

// Sets up the queue hooks and the built-in classes once.
void EnsureStarted();

// Adds the rectangle (client coordinates, null: all) to the window's update area and wakes
// its thread. Callers hold the mutex.
void InvalidateLocked(State& s, WindowData& w, const RECT* rect, bool erase);
// Invalidates the window and all its descendants. Callers hold the mutex.
void InvalidateTreeLocked(State& s, WindowData& w);

// Invalidates the area (the window's client coordinates) of the window, erasing, and the
// parts of its descendants under it: what a display lost of a top-level window.
void InvalidateTreeArea(HWND window, const RECT& area);

// The queue's paint and timer source, and what happens when a thread takes an input message.
bool SynthesizeMessage(Message& out, HWND window, UINT first, UINT last, bool remove, std::int64_t& wakeAt);
void InputTaken(const queue_internal::InputMessage& input);
// After WM_PAINT was dispatched: a window still invalid waits a pause before its next paint.
void PaintDispatched(HWND window);

// Makes a top-level window's place on the display again, after another program destroyed it:
// the same place, title and state (shown or hidden), drawn again whole.
void RemakeOnDisplay(HWND window);

// Sends WM_DPICHANGED when the top-level window's monitor has another DPI than the window.
void CheckWindowDpi(HWND window);

// The parts of the window's client area (client coordinates) that show on its top-level
// window. Callers hold the mutex.
std::vector<RECT> VisibleParts(State& s, WindowData* w);

// The deepest visible window at a screen point, topmost first; with skipDisabled a disabled
// child is passed over (its parent takes the point) and a disabled top-level window gives 0.
// Callers hold the mutex.
HWND HitTestLocked(State& s, POINT screen, bool skipDisabled);

// Puts the window at the top of the top-level z-order with the windows it owns (and theirs)
// above it. Callers hold the mutex.
void RaiseTopLevelLocked(State& s, HWND window);

// The display's frame of a top-level window became known; the client area stays.
void SetTopLevelFrame(HWND window, const RECT& frame);

// Registers "ComboBox".
void RegisterBuiltInClasses();

} // namespace platform::window_internal
