// A top-level window's menu bar: a CMenu whose items are sub-menus (File, Edit, ...), shown
// as a strip of titles above the window's client area. A title opens its pop-up menu below
// it on a click, on F10 (the first title) or on Alt with the title's key letter (the
// character after a single "&", else its first letter). Before a pop-up menu opens, the
// window is sent WM_INITMENUPOPUP with the menu (a CMenu*) in wParam and its position in
// lParam, so it can set its items then; a sub-menu chosen inside it opens the same way. The
// chosen command reaches the window as WM_COMMAND with the id and no control window.
//
// The window keeps the menu's address only: the CMenu and its sub-menus stay the caller's
// and must outlive their use as a menu bar (SetMenu(window, nullptr) ends it). Window
// thread only. Tests open pop-up menus with OpenMenuBarPopup and answer them through the
// pop-up menu chooser (menu.h).
#pragma once

#include <vector>

#include "platform/appkit/menu.h"
#include "platform/thread/message_queue.h"

namespace platform::appkit {

// Makes the menu the window's bar (null takes it away) and draws the bar. False for a gone
// window.
bool SetMenu(HWND window, CMenu* menu);
CMenu* GetMenu(HWND window);
// Draws the bar again after its titles changed.
bool DrawMenuBar(HWND window);
// How many times the window's bar was drawn (tests read it).
int MenuBarDrawCount(HWND window);

// The bar's titles laid out at a DPI, in bar coordinates, and the bar's height.
struct MenuBarLayout {
    int height = 0;
    std::vector<RECT> titles; // one per item of the bar
};
MenuBarLayout LayOutMenuBar(const CMenu& bar, int dpi);
// The item whose title's key letter is the virtual key ('A'..'Z', '0'..'9'); -1 when none.
int MenuBarItemForKey(const CMenu& bar, UINT key);

// Opens the pop-up menu of the bar's item at the position under its title and tracks it (a
// chosen sub-menu opens next to it). The chosen command's id, posted to the window as a
// menu command; 0 when nothing was chosen, the item is greyed or no sub-menu, or the
// window has no bar.
UINT OpenMenuBarPopup(HWND window, int position);

// The bar's keys: F10, Alt with a title's letter (the message's window or its top-level
// window has the bar). True when the key opened a menu.
bool HandleMenuBarKey(const Message& message);

} // namespace platform::appkit
