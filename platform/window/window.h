// Windows: a tree of top-level and child windows, each owned by the thread that made it and
// served by that thread's message queue (platform/thread/message_queue.h). Calls keep the
// names of the system calls they stand in for. A window has no frame: its window rectangle
// is its client area (a top-level window's frame belongs to the desktop's window manager).
// Child rectangles are in their parent's client coordinates, top-level ones in screen
// coordinates. Windows draw into their top-level window's back buffer (window_buffer.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "platform/thread/message_queue.h"
#include "platform/thread/thread_id.h"
#include "platform/window/messages.h"

namespace platform {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HCURSOR cursor = 0;
    std::string className;
};

// Given with WM_NCCREATE and WM_CREATE (lParam points to it).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = 0;
    std::intptr_t id = 0;
    int cy = 0, cx = 0, y = 0, x = 0;
    UINT style = 0;
    std::string name;
    std::string className;
    UINT exStyle = 0;
};

// Given with WM_GETMINMAXINFO (lParam points to it); only the tracking sizes are used.
struct MINMAXINFO {
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Given with WM_WINDOWPOSCHANGED (lParam points to it).
struct WINDOWPOS {
    HWND hwnd = 0;
    HWND hwndInsertAfter = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};

struct PAINTSTRUCT {
    bool fErase = false;
    RECT rcPaint;
};

struct TRACKMOUSEEVENT {
    UINT dwFlags = 0;
    HWND hwndTrack = 0;
};

// Classes. False when the name is taken or the class has no procedure.
bool RegisterClass(const WNDCLASS& windowClass);
bool GetClassInfo(const std::string& className, WNDCLASS& out);
std::string GetClassName(HWND window);

// Sends WM_GETMINMAXINFO (top-level windows), WM_NCCREATE (false fails), WM_CREATE (-1
// fails), WM_SIZE and WM_MOVE, then shows the window when the style has WS_VISIBLE. A
// window that is not a child, or whose parent is the desktop window, is top-level (a
// non-child parent becomes its owner). 0 on failure: unknown class, gone parent, or a refusal.
HWND CreateWindowEx(UINT exStyle, const std::string& className, const std::string& windowName, UINT style, int x,
                    int y, int width, int height, HWND parent, std::intptr_t id, void* param = nullptr);
// WM_DESTROY reaches the window, then its children; its capture, focus, timers and queued
// messages go. False for a gone window or one of another thread.
bool DestroyWindow(HWND window);

// Tree.
HWND GetDesktopWindow();
bool IsWindow(HWND window);
bool IsChild(HWND parent, HWND window);
// The parent of a child window, else the owner.
HWND GetParent(HWND window);
HWND GetAncestor(HWND window, UINT flags);
// Siblings are in z-order, the topmost first.
HWND GetWindow(HWND window, UINT command);
// Every descendant, depth first (a window before its children); stops when the callback does.
void EnumChildWindows(HWND parent, const std::function<bool(HWND)>& callback);
ThreadId GetWindowThreadId(HWND window);

// Fields (GWL_STYLE, GWL_EXSTYLE, GWLP_ID, GWLP_USERDATA, GWLP_WNDPROC); Set returns the old value.
std::intptr_t GetWindowLongPtr(HWND window, int index);
std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value);
std::string GetWindowText(HWND window);
bool SetWindowText(HWND window, const std::string& text); // through WM_SETTEXT

// State.
bool IsWindowVisible(HWND window); // the window and every ancestor shown
bool IsWindowEnabled(HWND window);
bool IsZoomed(HWND window);
bool IsIconic(HWND window);
bool ShowWindow(HWND window, int command); // the previous visibility
bool EnableWindow(HWND window, bool enable); // true when it was disabled

// Geometry.
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
// Sends WM_WINDOWPOSCHANGED (whose default processing sends WM_SIZE and WM_MOVE); a top-level
// window gets WM_GETMINMAXINFO before it is sized, and WM_DPICHANGED when it reaches a
// monitor of another DPI.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool GetWindowRect(HWND window, RECT& out); // screen coordinates
bool GetClientRect(HWND window, RECT& out);
bool ClientToScreen(HWND window, POINT& point);
bool ScreenToClient(HWND window, POINT& point);
// The deepest visible window at a screen point, topmost first; 0 when none.
HWND WindowFromPoint(POINT screen);

// Messages. Sent messages run at once on the window's thread, or wait for it (message_queue.h).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// False for a gone window.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Messages of the calling thread for the window (0: any window and thread messages) in
// [first, last] (both 0: all), in retrieval order: posted, input, WM_PAINT, WM_TIMER.
bool PeekMessage(Message& out, HWND window, UINT first, UINT last, UINT removeFlags);
LRESULT DispatchMessage(const Message& message);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Painting. Invalidations add to the window's update rectangle; one WM_PAINT serves them all.
// A null rectangle is the whole client area.
bool InvalidateRect(HWND window, const RECT* rect, bool erase);
bool ValidateRect(HWND window, const RECT* rect);
// True when the update rectangle is not empty; with erase, WM_ERASEBKGND is sent when asked.
bool GetUpdateRect(HWND window, RECT* rect, bool erase);
// Sends WM_PAINT now when the window is invalid.
bool UpdateWindow(HWND window);
// Validates the update rectangle and hands it over; sends WM_ERASEBKGND when erasing was asked.
bool BeginPaint(HWND window, PAINTSTRUCT& paint);
bool EndPaint(HWND window, const PAINTSTRUCT& paint);

// Timers: one WM_TIMER (wParam the id) at most waits per timer. Returns the id, 0 on failure.
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT milliseconds);
bool KillTimer(HWND window, std::uintptr_t id);

// Pointer and keyboard.
HWND SetCapture(HWND window); // the previous capture
bool ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND window); // the previous focus
HWND GetFocus();
HWND GetActiveWindow();
bool TrackMouseEvent(const TRACKMOUSEEVENT& track);
// Bit 15 set when the key was down as of the message in hand (the last input message the
// calling thread took); bit 0 toggles with each press.
std::int16_t GetKeyState(UINT key);
// As of now, whatever the message in hand.
std::int16_t GetAsyncKeyState(UINT key);
bool GetCursorPos(POINT& out);

// Cursors: the shapes of messages.h (IDC_*). SetCursor returns the previous cursor.
HCURSOR LoadCursor(int shape);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(); // the cursor shown: the override while one is set
// A cursor every window of the program shows instead of its own while set (0 ends it);
// SetCursor calls meanwhile are kept and shown once it ends. Returns the previous override.
HCURSOR SetCursorOverride(HCURSOR cursor);

// The DPI of the window's top-level window (of its monitor when it was made; then as
// WM_DPICHANGED tells).
UINT GetDpiForWindow(HWND window);

} // namespace platform
