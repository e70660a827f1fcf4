// The frames of top-level windows. A window whose style has a caption gets a frame round its
// client area: headless, the designed one below; on a display, the one its window manager
// reports (none on a bare X server). Window rectangles (GetWindowRect, MoveWindow,
// SetWindowPos, CreateWindowEx) include the frame; client rectangles do not.
#pragma once

#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"

namespace platform {

// The designed frame at 96 DPI: a border on every side and a caption bar above.
constexpr int kDesignedBorder = 4;
constexpr int kDesignedCaption = 24;

// The thickness of the designed frame on each side for the style (all 0 without a caption;
// a plain border is one pixel).
RECT DesignedFrame(UINT style);

// Grows a client rectangle into the window rectangle a top-level window of the style gets
// from the display in use. A menu bar's height comes from its titles at the window's DPI
// (SetMenuBarHeight), so `menu` adds nothing here.
bool AdjustWindowRect(RECT& rect, UINT style, bool menu);

// The frame's thickness on each side of a window (all 0 for a child or a gone window); the top
// includes the menu bar.
RECT GetWindowFrame(HWND window);

// The menu bar: a strip between a top-level window's frame and its client area, drawn and
// answered by the class library's menu bar (platform/appkit/menu_bar.h) through the hooks.
// Its height (0: none). Setting it keeps the window rectangle: the client area gives or takes
// the room, and the window gets WM_SIZE.
int GetMenuBarHeight(HWND window);
bool SetMenuBarHeight(HWND window, int height);
// paint draws the window's bar (PresentMenuBar) on WM_NCPAINT; click answers a press on the
// bar (WM_NCLBUTTONDOWN with HTMENU) at a screen point. Both run on the window's thread.
struct MenuBarHooks {
    void (*paint)(HWND window) = nullptr;
    void (*click)(HWND window, POINT screen) = nullptr;
};
void SetMenuBarHooks(const MenuBarHooks& hooks);
MenuBarHooks GetMenuBarHooks();

} // namespace platform
