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
// A menu may also hold sub-menus (MF_POPUP items naming another CMenu, which stays the
// caller's) and be a window's menu bar (menu_bar.h). Greyed items are shown but cannot be
// chosen; a radio mark is a dot where a check mark is a tick.
//
// Tests answer menus without showing them (SetPopupMenuChooserForTesting).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"

// AppendMenu, InsertMenu, ModifyMenu, CheckMenuItem and EnableMenuItem flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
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

class CMenu;

struct PopupMenuItem {
    UINT id = 0; // a sub-menu's item: SubmenuChoice(position)
    std::string text;
    bool separator = false;
    bool checked = false;
    bool grayed = false;     // shown, never chosen
    bool radio = false;      // the mark is a dot (CheckMenuRadioItem)
    CMenu* submenu = nullptr; // MF_POPUP: not owned
    bool operator==(const PopupMenuItem&) const = default;
};

// The id a sub-menu's item stands for in a PopupMenuRequest: choosing it opens the sub-menu.
constexpr UINT SubmenuChoice(int position) { return 0x80000000u | static_cast<UINT>(position); }
constexpr bool IsSubmenuChoice(UINT id) { return (id & 0x80000000u) != 0; }

// What a menu is asked to show.
struct PopupMenuRequest {
    std::vector<PopupMenuItem> items;
    UINT flags = 0;
    UINT style = 0; // the menu's MNS_ styles
    POINT point{0, 0}; // screen coordinates
    HWND owner = 0;
    const CMenu* menu = nullptr; // the menu shown
};

class CMenu {
public:
    CMenu() = default;
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Makes an empty menu; false when this object already holds one.
    bool CreatePopupMenu();
    // Makes an empty menu for a menu bar (the same kind of menu here); false when this object
    // already holds one.
    bool CreateMenu() { return CreatePopupMenu(); }
    // Appends a string item (MF_STRING, with MF_CHECKED for a check mark and MF_GRAYED or
    // MF_DISABLED for a greyed one) or a separator (MF_SEPARATOR; id and text ignored). False
    // without a menu. With MF_POPUP the id is the sub-menu, a CMenu* that must outlive this
    // menu's use of it (the overload below says so in its type).
    bool AppendMenu(UINT flags, std::uintptr_t id = 0, const std::string& text = {});
    bool AppendMenu(UINT flags, CMenu* submenu, const std::string& text)
    {
        return AppendMenu(flags | MF_POPUP, reinterpret_cast<std::uintptr_t>(submenu), text);
    }
    // Inserts an item before the one found by position (MF_BYPOSITION; a position at or past
    // the end, or -1, appends) or by command id; flags as AppendMenu. False when there is no
    // such item.
    bool InsertMenu(UINT item, UINT flags, std::uintptr_t id = 0, const std::string& text = {});
    // Replaces the item found by position or command id in place; flags as AppendMenu.
    bool ModifyMenu(UINT item, UINT flags, std::uintptr_t id = 0, const std::string& text = {});
    // Removes the item found by position or command id (a sub-menu stays its owner's).
    bool DeleteMenu(UINT item, UINT flags);
    bool RemoveMenu(UINT item, UINT flags) { return DeleteMenu(item, flags); }
    // Greys (MF_GRAYED or MF_DISABLED) or enables (MF_ENABLED) the item. The previous state
    // (MF_GRAYED or MF_ENABLED), or 0xFFFFFFFF when there is no such item.
    UINT EnableMenuItem(UINT item, UINT flags);
    // Marks `check` with a radio dot and clears the marks of the other items from `first` to
    // `last` (command ids, or positions with MF_BYPOSITION). False when `check` is not there.
    bool CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags);
    // The item's command id; 0xFFFFFFFF for a sub-menu's item or a position out of range,
    // 0 for a separator.
    UINT GetMenuItemID(int position) const;
    // The sub-menu at the position; null when the item is none.
    CMenu* GetSubMenu(int position) const;
    // MF_SEPARATOR, MF_POPUP, MF_GRAYED and MF_CHECKED of the item; 0xFFFFFFFF when none.
    UINT GetMenuState(UINT item, UINT flags) const;
    // The item's text; empty when there is no such item.
    std::string GetMenuString(UINT item, UINT flags) const;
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
    // Shows the menu like TrackPopupMenu and gives the choice itself: an enabled item's id,
    // a sub-menu's SubmenuChoice, or 0. For the menu bar (menu_bar.h).
    UINT TrackForChoice(UINT flags, POINT at, HWND owner);
    // Drops the menu and its items; false when there was none.
    bool DestroyMenu();

private:
    // The index of the item named by position or command id; -1 when none.
    int Find(UINT item, UINT flags) const;
    static PopupMenuItem MakeItem(UINT flags, std::uintptr_t id, const std::string& text);
    // Sub-menu items carry SubmenuChoice(position) as their id, kept right after a change.
    void Renumber();

    bool made_ = false;
    UINT style_ = 0;
    std::vector<PopupMenuItem> items_;
};

// The text an item shows: "&&" becomes "&", a lone "&" goes; the part before any tab.
std::string MenuItemLabel(const std::string& text);
// The shortcut text after the first tab; empty without one.
std::string MenuItemShortcut(const std::string& text);

// Test hook: while set, every menu is answered by the function instead of being shown; an
// answer that is not the id of one of the menu's enabled string items (or a sub-menu's
// SubmenuChoice, for a menu bar's popups) counts as no choice. An empty function shows
// menus again.
using PopupMenuChooser = std::function<UINT(const PopupMenuRequest&)>;
void SetPopupMenuChooserForTesting(PopupMenuChooser chooser);

} // namespace platform::appkit
