// Pointer, wheel and key input: routing to windows, capture, focus, leave tracking, double
// clicks, key state and cursors.
#include "platform/window/input.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/code_pages.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace platform {

using namespace window_internal;

namespace {

thread_local queue_internal::KeySnapshot t_keysInHand;

struct InputWatch {
    InputWatchId id;
    std::thread::id thread;
    InputWatchProc procedure;
    void* context;
};
std::mutex g_watchLock;
std::vector<InputWatch> g_watches;
InputWatchId g_lastWatch = 0;

// The watches of the calling thread, told of an input message it took.
void TellWatches(const Message& message)
{
    std::vector<InputWatch> mine;
    {
        std::lock_guard hold(g_watchLock);
        for (const InputWatch& watch : g_watches)
            if (watch.thread == std::this_thread::get_id())
                mine.push_back(watch);
    }
    for (const InputWatch& watch : mine) {
        bool still = false;
        {
            std::lock_guard hold(g_watchLock);
            still = std::any_of(g_watches.begin(), g_watches.end(), [&](const InputWatch& w) { return w.id == watch.id; });
        }
        if (still)
            watch.procedure(message, watch.context);
    }
}

WPARAM KeyFlags(const queue_internal::KeySnapshot& keys)
{
    WPARAM flags = 0;
    if (keys.Down(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (keys.Down(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (keys.Down(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (keys.Down(VK_SHIFT))
        flags |= MK_SHIFT;
    if (keys.Down(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

// Callers hold the mutex.
void Queue(State& s, WindowData& w, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t time)
{
    queue_internal::PostInput(w.thread, queue_internal::InputMessage{Message{w.handle, message, wParam, lParam},
                                                                     s.asyncKeys, time});
}

UINT ButtonKey(PointerButton button)
{
    switch (button) {
    case PointerButton::Left: return VK_LBUTTON;
    case PointerButton::Right: return VK_RBUTTON;
    case PointerButton::Middle: return VK_MBUTTON;
    case PointerButton::Back: return VK_XBUTTON1;
    case PointerButton::Forward: return VK_XBUTTON2;
    case PointerButton::None: break;
    }
    return 0;
}

UINT ButtonMessage(PointerButton button, bool down)
{
    switch (button) {
    case PointerButton::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case PointerButton::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case PointerButton::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case PointerButton::Back:
    case PointerButton::Forward: return down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    case PointerButton::None: break;
    }
    return WM_MOUSEMOVE;
}

} // namespace

namespace window_internal {

HWND HitTestLocked(State& s, POINT screen, bool skipDisabled)
{
    for (HWND top : s.topLevels) {
        WindowData* w = s.Find(top);
        if (!w->Visible() || w->iconic || (w->exStyle & WS_EX_TRANSPARENT))
            continue;
        POINT p{screen.x - w->rect.left, screen.y - w->rect.top};
        if (p.x < 0 || p.y < 0 || p.x >= w->Width() || p.y >= w->Height() || !State::InRegion(w, p))
            continue;
        if (skipDisabled && !w->Enabled())
            return 0;
        for (;;) {
            WindowData* inner = nullptr;
            for (HWND c : w->children) {
                WindowData* child = s.Find(c);
                if (child->Visible() && (!skipDisabled || child->Enabled()) && p.x >= child->rect.left &&
                    p.y >= child->rect.top && p.x < child->rect.right && p.y < child->rect.bottom &&
                    State::InRegion(child, {p.x - child->rect.left, p.y - child->rect.top})) {
                    inner = child;
                    break;
                }
            }
            if (!inner)
                return w->handle;
            p.x -= inner->rect.left;
            p.y -= inner->rect.top;
            w = inner;
        }
    }
    return 0;
}

void InputTaken(const queue_internal::InputMessage& input)
{
    t_keysInHand = input.keys;
    TellWatches(input.message);
    const UINT message = input.message.message;
    if (message >= WM_MOUSEFIRST && message < WM_MOUSEWHEEL && GetCapture() == 0)
        SendMessage(input.message.window, WM_SETCURSOR, input.message.window,
                    MAKELPARAM(static_cast<std::uint16_t>(HTCLIENT), static_cast<std::uint16_t>(message)));
}

} // namespace window_internal

void InputPointer(PointerButton button, bool down, POINT screen, std::int64_t time)
{
    EnsureStarted();
    State& s = Windows();
    UINT message = ButtonMessage(button, down);
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        s.cursorPos = screen;
        if (button != PointerButton::None)
            s.asyncKeys.Set(ButtonKey(button), down);
        const HWND hit = HitTestLocked(s, screen, true);
        for (auto& [handle, w] : s.windows) {
            if (w->trackLeave && handle != hit) {
                w->trackLeave = false;
                Queue(s, *w, WM_MOUSELEAVE, 0, 0, time);
            }
        }
        WindowData* target = s.Find(s.capture ? s.capture : hit);
        if (target && target->Enabled()) {
            if (down) {
                const LastPress& last = s.lastPress;
                const bool twice = (target->windowClass.style & CS_DBLCLKS) && last.window == target->handle &&
                                   last.message == message && time - last.time <= kDoubleClickMilliseconds &&
                                   std::abs(screen.x - last.point.x) <= kDoubleClickDistance &&
                                   std::abs(screen.y - last.point.y) <= kDoubleClickDistance;
                if (twice) {
                    s.lastPress = {};
                    message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                } else {
                    s.lastPress = LastPress{target->handle, message, time, screen};
                }
            }
            const POINT origin = s.ScreenOrigin(target);
            WPARAM wParam = KeyFlags(s.asyncKeys);
            if (button == PointerButton::Back || button == PointerButton::Forward)
                wParam |= static_cast<WPARAM>(button == PointerButton::Back ? XBUTTON1 : XBUTTON2) << 16;
            Queue(s, *target, message, wParam, MakePointLParam(screen.x - origin.x, screen.y - origin.y), time);
        }
    }
    // The low-level mouse hooks (mouse_hook.h) read the X server through their own
    // connection, so window input is not handed to them a second time here.
}

void InputWheel(int delta, POINT screen, std::int64_t time)
{
    EnsureStarted();
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.cursorPos = screen;
    WindowData* target = s.Find(s.focus ? s.focus : HitTestLocked(s, screen, true));
    if (!target || !target->Enabled())
        return;
    const WPARAM wParam = KeyFlags(s.asyncKeys) | (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
    Queue(s, *target, WM_MOUSEWHEEL, wParam, MakePointLParam(screen.x, screen.y), time);
}

void InputKey(UINT key, bool down, std::int64_t time)
{
    EnsureStarted();
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    const bool wasDown = s.asyncKeys.Down(key);
    if (down && !wasDown)
        s.toggles.Set(key, !s.toggles.Down(key));
    s.asyncKeys.Set(key, down);
    WindowData* target = s.Find(s.focus);
    if (!target)
        return;
    // Repeat count 1; bit 30 the previous state, bit 31 set on release.
    LPARAM lParam = 1;
    if (wasDown)
        lParam |= LPARAM{1} << 30;
    if (!down)
        lParam |= LPARAM{1} << 31;
    Queue(s, *target, down ? WM_KEYDOWN : WM_KEYUP, key, lParam, time);
}

void InputChar(std::uint32_t character, std::int64_t time)
{
    EnsureStarted();
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (WindowData* target = s.Find(s.focus))
        Queue(s, *target, WM_CHAR, character, 1, time);
}

std::u32string TypedCharacters(std::string_view text)
{
    std::u32string typed;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        if (!DecodeUtf8Strict(text, pos, c))
            continue;
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
        if (!control || c == '\r' || c == '\b' || c == 0x1B)
            typed += c;
    }
    return typed;
}

void InputText(std::string_view text, std::int64_t time)
{
    for (const char32_t c : TypedCharacters(text))
        InputChar(c, time);
}

HWND SetCapture(HWND window)
{
    HWND old = 0;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        if (!s.Find(window))
            return 0;
        old = s.capture;
        s.capture = window;
    }
    if (old != window)
        Backend().CaptureChanged(window);
    if (old && old != window)
        SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(window));
    return old;
}

bool ReleaseCapture()
{
    HWND old = 0;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        old = s.capture;
        s.capture = 0;
    }
    if (old) {
        Backend().CaptureChanged(0);
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

HWND GetCapture()
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.capture;
}

HWND SetFocus(HWND window)
{
    HWND old = 0;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (window && (!w || !w->Enabled()))
            return 0;
        old = s.focus;
        if (old == window)
            return old;
        s.focus = window;
        if (w)
            s.active = s.TopLevelOf(w)->handle;
    }
    Backend().FocusChanged(window);
    if (old)
        SendMessage(old, WM_KILLFOCUS, window, 0);
    if (window && IsWindow(window))
        SendMessage(window, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus()
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.focus;
}

HWND GetActiveWindow()
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.active;
}

bool TrackMouseEvent(const TRACKMOUSEEVENT& track)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(track.hwndTrack);
    if (!w)
        return false;
    if (track.dwFlags & TME_CANCEL)
        w->trackLeave = false;
    else if (track.dwFlags & TME_LEAVE) {
        // Already elsewhere: the leave comes at once.
        if (HitTestLocked(s, s.cursorPos, true) != w->handle)
            Queue(s, *w, WM_MOUSELEAVE, 0, 0, 0);
        else
            w->trackLeave = true;
    }
    return true;
}

std::int16_t GetKeyState(UINT key)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    const int down = t_keysInHand.Down(key) ? 0x8000 : 0;
    return static_cast<std::int16_t>(down | (s.toggles.Down(key) ? 1 : 0));
}

std::int16_t GetAsyncKeyState(UINT key)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return static_cast<std::int16_t>(s.asyncKeys.Down(key) ? 0x8000 : 0);
}

bool GetCursorPos(POINT& out)
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    out = s.cursorPos;
    return true;
}

HCURSOR LoadCursor(int shape)
{
    switch (shape) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_SIZEWE:
    case IDC_SIZENS:
    case IDC_SIZEALL:
    case IDC_HAND: return static_cast<HCURSOR>(shape);
    default: return 0;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = 0;
    bool show = false;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        old = s.cursor;
        s.cursor = cursor;
        show = old != cursor && !s.cursorOverride;
    }
    if (show)
        Backend().CursorChanged(static_cast<int>(cursor));
    return old;
}

HCURSOR GetCursor()
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.cursorOverride ? s.cursorOverride : s.cursor;
}

HCURSOR SetCursorOverride(HCURSOR cursor)
{
    HCURSOR old = 0, shown = 0, before = 0;
    {
        State& s = Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        old = s.cursorOverride;
        before = old ? old : s.cursor;
        s.cursorOverride = cursor;
        shown = cursor ? cursor : s.cursor;
    }
    if (shown != before)
        Backend().CursorChanged(static_cast<int>(shown));
    return old;
}

void InputCloseRequest(HWND window)
{
    EnsureStarted();
    State& s = Windows();
    HWND waitedOn = 0;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return;
        if (w->Enabled()) {
            waitedOn = window;
        } else {
            // Down the chain of shown windows it owns: the last one is the modal the user answers.
            HWND at = window;
            for (bool deeper = true; deeper;) {
                deeper = false;
                for (HWND top : s.topLevels) {
                    const WindowData* t = s.Find(top);
                    if (t && t->owner == at && t->Visible() && !(t->exStyle & WS_EX_TRANSPARENT)) {
                        at = top;
                        deeper = true;
                        break;
                    }
                }
            }
            if (at == window)
                return;
            waitedOn = at;
        }
    }
    if (waitedOn == window)
        PostMessage(window, WM_CLOSE, 0, 0);
    else
        Backend().TopLevelRaised(waitedOn);
}

InputWatchId WatchThreadInput(InputWatchProc procedure, void* context)
{
    if (!procedure)
        return 0;
    std::lock_guard hold(g_watchLock);
    const InputWatchId id = ++g_lastWatch;
    g_watches.push_back(InputWatch{id, std::this_thread::get_id(), procedure, context});
    return id;
}

void UnwatchThreadInput(InputWatchId watch)
{
    std::lock_guard hold(g_watchLock);
    std::erase_if(g_watches, [&](const InputWatch& w) { return w.id == watch; });
}

} // namespace platform
