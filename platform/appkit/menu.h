// The class library's pop-up menu: a list of command items, separators and check marks,
// shown at a screen point and tracked until the user picks an item or leaves the menu.
//
// Tracking runs its own message loop on the calling thread (the user-interface thread):
// the menu window takes the pointer capture and the keyboard (on X11 it is an
// override-redirect window holding the pointer and keyboard grabs). Down and Up move the
// highlight over the command items (wrapping, separators skipped), Return picks the
// highlighted item, Escape closes the menu; a click on an item picks it, a press outside
// the menu closes it without a choice. The window's other messages (painting, timers) are
// dispatched meanwhile, and the loop calls the modal idle hook of dialog.h when it has
// nothing to do, so tests can act while a menu is open.
//
// Item texts follow the menu conventions: "&&" shows one ampersand, a single "&" marks the
// next character as the item's key and is not shown, and a tab separates a shortcut text,
// shown right-aligned.
//
// Tests answer menus without showing them (SetPopupMenuChooserForTesting).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"

// AppendMenu and CheckMenuItem flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// TrackPopupMenu flags. The menu's corner at the point: left (or right with TPM_RIGHTALIGN)
// and top (or bottom with TPM_BOTTOMALIGN). The animation flags are accepted and ignored.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_VERPOSANIMATION = 0x1000;
constexpr UINT TPM_VERNEGANIMATION = 0x2000;

// Menu styles (SetMenuStyle): MNS_NOCHECK leaves out the check-mark column, for menus whose
// items never carry a check mark.
constexpr UINT MNS_NOCHECK = 0x80000000;

namespace platform::appkit {

struct PopupMenuItem {
    UINT id = 0;
    std::string text;
    bool separator = false;
    bool checked = false;
    bool operator==(const PopupMenuItem&) const = default;
};

// What a menu is asked to show.
struct PopupMenuRequest {
    std::vector<PopupMenuItem> items;
    UINT flags = 0;
    UINT style = 0; // the menu's MNS_ styles
    POINT point{0, 0}; // screen coordinates
    HWND owner = 0;
};

class CMenu {
public:
    CMenu() = default;
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Makes an empty menu; false when this object already holds one.
    bool CreatePopupMenu();
    // Appends a string item (MF_STRING, with MF_CHECKED for a check mark) or a separator
    // (MF_SEPARATOR; id and text ignored). False without a menu.
    bool AppendMenu(UINT flags, std::uintptr_t id = 0, const std::string& text = {});
    // Sets or clears the check mark of the item found by command id (MF_BYCOMMAND) or by
    // position (MF_BYPOSITION). The previous state (MF_CHECKED or MF_UNCHECKED), or
    // 0xFFFFFFFF when there is no such item.
    UINT CheckMenuItem(UINT item, UINT flags);
    // The menu's MNS_ styles; false without a menu.
    bool SetMenuStyle(UINT style);
    UINT GetMenuStyle() const { return style_; }
    // The number of items, separators included; -1 without a menu.
    int GetMenuItemCount() const;
    const std::vector<PopupMenuItem>& Items() const { return items_; }
    // Shows the menu at the screen point, kept on the screen, and tracks it. With
    // TPM_RETURNCMD the chosen item's id, 0 when the menu was closed without a choice.
    // Without it, the choice is posted to the owner as a menu command (WM_COMMAND with the
    // id, no control) and the result is 1 for a choice, 0 otherwise. 0 without a menu, with
    // no items, or while another menu of the thread is open.
    int TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
    // Drops the menu and its items; false when there was none.
    bool DestroyMenu();

private:
    bool made_ = false;
    UINT style_ = 0;
    std::vector<PopupMenuItem> items_;
};

// The text an item shows: "&&" becomes "&", a lone "&" goes; the part before any tab.
std::string MenuItemLabel(const std::string& text);
// The shortcut text after the first tab; empty without one.
std::string MenuItemShortcut(const std::string& text);

// Test hook: while set, every menu is answered by the function instead of being shown; an
// answer that is not the id of one of the menu's string items counts as no choice. An empty
// function shows menus again.
using PopupMenuChooser = std::function<UINT(const PopupMenuRequest&)>;
void SetPopupMenuChooserForTesting(PopupMenuChooser chooser);

} // namespace platform::appkit
