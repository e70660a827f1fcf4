#include "platform/appkit/menu_bar.h"

#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/window/control_paint.h"
#include "platform/window/gdi.h"
#include "platform/window/window.h"

namespace platform::appkit {

namespace {

// Sizes at 96 DPI: the room left and right of a title's text, above and below it.
constexpr int kTitlePadX = 8;
constexpr int kTitlePadY = 3;
// The menu font: the desktop's user-interface face at 9 points (as the pop-up menus).
constexpr int kFontPoints = 9;

struct Bar {
    CMenu* menu = nullptr;
    int draws = 0;
};

struct Bars {
    std::mutex mutex;
    std::map<HWND, Bar> byWindow;
};

Bars& AllBars()
{
    static auto* bars = new Bars; // lives until the process ends
    return *bars;
}

int Scale(int value, int dpi) { return static_cast<int>(std::lround(value * double(dpi) / 96.0)); }

HFONT MenuFont(int dpi)
{
    LOGFONT logFont;
    logFont.lfHeight = -static_cast<int>(std::lround(kFontPoints * double(dpi) / 72.0));
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfFaceName = "Segoe UI";
    return CreateFontIndirect(logFont);
}

// The title's key letter: the character after a single "&", else the first letter or digit.
char KeyLetter(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    for (const char c : MenuItemLabel(text))
        if (std::isalnum(static_cast<unsigned char>(c)))
            return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return 0;
}

} // namespace

bool SetMenu(HWND window, CMenu* menu)
{
    if (!IsWindow(window))
        return false;
    {
        Bars& bars = AllBars();
        std::lock_guard<std::mutex> hold(bars.mutex);
        if (menu)
            bars.byWindow[window].menu = menu;
        else
            bars.byWindow.erase(window);
    }
    return menu ? DrawMenuBar(window) : true;
}

CMenu* GetMenu(HWND window)
{
    Bars& bars = AllBars();
    std::lock_guard<std::mutex> hold(bars.mutex);
    auto found = bars.byWindow.find(window);
    if (found == bars.byWindow.end())
        return nullptr;
    if (!IsWindow(window)) {
        bars.byWindow.erase(found); // a gone window's handle is never given out again
        return nullptr;
    }
    return found->second.menu;
}

bool DrawMenuBar(HWND window)
{
    if (!IsWindow(window))
        return false;
    Bars& bars = AllBars();
    std::lock_guard<std::mutex> hold(bars.mutex);
    auto found = bars.byWindow.find(window);
    if (found == bars.byWindow.end())
        return false;
    ++found->second.draws;
    return true;
}

int MenuBarDrawCount(HWND window)
{
    Bars& bars = AllBars();
    std::lock_guard<std::mutex> hold(bars.mutex);
    auto found = bars.byWindow.find(window);
    return found == bars.byWindow.end() ? 0 : found->second.draws;
}

MenuBarLayout LayOutMenuBar(const CMenu& bar, int dpi)
{
    MenuBarLayout layout;
    const HFONT font = MenuFont(dpi);
    layout.height = ControlPainter::LineHeight(font) + 2 * Scale(kTitlePadY, dpi);
    int x = 0;
    for (const PopupMenuItem& item : bar.Items()) {
        const int text = item.separator ? 0 : static_cast<int>(std::ceil(ControlPainter::TextWidth(MenuItemLabel(item.text), font)));
        const int width = text + 2 * Scale(kTitlePadX, dpi);
        layout.titles.push_back({x, 0, x + width, layout.height});
        x += width;
    }
    DeleteObject(font);
    return layout;
}

int MenuBarItemForKey(const CMenu& bar, UINT key)
{
    const std::vector<PopupMenuItem>& items = bar.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].separator || items[i].grayed || !items[i].submenu)
            continue;
        const char letter = KeyLetter(items[i].text);
        if (letter && static_cast<UINT>(static_cast<unsigned char>(letter)) == key)
            return static_cast<int>(i);
    }
    return -1;
}

UINT OpenMenuBarPopup(HWND window, int position)
{
    CMenu* bar = GetMenu(window);
    if (!bar || position < 0 || position >= bar->GetMenuItemCount())
        return 0;
    CMenu* popup = bar->GetSubMenu(position);
    if (!popup || bar->Items()[static_cast<std::size_t>(position)].grayed)
        return 0;
    // Below the title: the bar lies right above the client area.
    const MenuBarLayout layout = LayOutMenuBar(*bar, static_cast<int>(GetDpiForWindow(window)));
    POINT at{0, 0};
    ClientToScreen(window, at);
    at.x += layout.titles[static_cast<std::size_t>(position)].left;

    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), position);
    UINT chosen = popup->TrackForChoice(TPM_LEFTALIGN | TPM_TOPALIGN, at, window);
    while (IsSubmenuChoice(chosen) && IsWindow(window)) {
        const int item = static_cast<int>(chosen & 0x7FFFFFFFu);
        CMenu* sub = popup->GetSubMenu(item);
        if (!sub)
            return 0;
        // The sub-menu opens where its item was chosen.
        GetCursorPos(at);
        SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), item);
        popup = sub;
        chosen = popup->TrackForChoice(TPM_LEFTALIGN | TPM_TOPALIGN, at, window);
    }
    if (chosen == 0 || !IsWindow(window))
        return 0;
    PostMessage(window, WM_COMMAND, static_cast<WPARAM>(static_cast<std::uint16_t>(chosen)), 0);
    return chosen;
}

bool HandleMenuBarKey(const Message& message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    const HWND root = GetAncestor(message.window, GA_ROOT);
    CMenu* bar = root ? GetMenu(root) : nullptr;
    if (!bar || !IsWindowEnabled(root))
        return false;
    const auto key = static_cast<UINT>(message.wParam);
    int position = -1;
    if (key == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        for (int i = 0; i < bar->GetMenuItemCount() && position < 0; ++i)
            if (bar->GetSubMenu(i) && !bar->Items()[static_cast<std::size_t>(i)].grayed)
                position = i;
    } else if (GetKeyState(VK_MENU) < 0 && GetKeyState(VK_CONTROL) >= 0) {
        position = MenuBarItemForKey(*bar, key);
    }
    if (position < 0)
        return false;
    OpenMenuBarPopup(root, position);
    return true;
}

} // namespace platform::appkit
