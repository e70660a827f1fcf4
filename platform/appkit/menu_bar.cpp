#include "platform/appkit/menu_bar.h"

#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/gfx/factory.h"
#include "platform/window/backend.h"
#include "platform/window/control_paint.h"
#include "platform/window/frame.h"
#include "platform/window/gdi.h"
#include "platform/window/window.h"
#include "platform/window/window_buffer.h"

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
    int open = -1; // the title whose pop-up menu is open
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

gfx::RectF ToRectF(const RECT& r) { return {float(r.left), float(r.top), float(r.right), float(r.bottom)}; }

// Draws the bar across the client area's width and hands it to the display.
void PaintBar(HWND window)
{
    CMenu* menu = GetMenu(window);
    const int height = GetMenuBarHeight(window);
    RECT client;
    if (!menu || height <= 0 || !GetClientRect(window, client) || client.right <= 0)
        return;
    int open = -1;
    {
        Bars& bars = AllBars();
        std::lock_guard<std::mutex> hold(bars.mutex);
        if (auto found = bars.byWindow.find(window); found != bars.byWindow.end())
            open = found->second.open;
    }
    const int dpi = static_cast<int>(GetDpiForWindow(window));
    const int width = client.right;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0);
    std::unique_ptr<gfx::Factory> factory;
    std::shared_ptr<gfx::RenderTarget> target;
    const gfx::PixelBuffer buffer{pixels.data(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                  static_cast<std::uint32_t>(width) * 4};
    if (Failed(gfx::CreateFactory(factory)) || Failed(factory->CreateBitmapRenderTarget(buffer, target)))
        return;
    const MenuBarLayout layout = LayOutMenuBar(*menu, dpi);
    const HFONT font = MenuFont(dpi);
    target->BeginDraw();
    target->Clear(ColorOf(GetSysColor(COLOR_BTNFACE)));
    const int line = std::max(1, Scale(1, dpi));
    target->FillRectangle(ToRectF({0, height - line, width, height}), gfx::SolidColorBrush(ColorOf(GetSysColor(COLOR_BTNSHADOW))));
    const std::vector<PopupMenuItem>& items = menu->Items();
    for (std::size_t i = 0; i < items.size() && i < layout.titles.size(); ++i) {
        const RECT& r = layout.titles[i];
        const bool isOpen = static_cast<int>(i) == open;
        if (isOpen)
            target->FillRectangle(ToRectF({r.left, r.top, r.right, r.bottom - line}),
                                  gfx::SolidColorBrush(ColorOf(GetSysColor(COLOR_HIGHLIGHT))));
        const std::uint32_t ink = items[i].grayed ? GetSysColor(COLOR_GRAYTEXT)
                                  : isOpen        ? GetSysColor(COLOR_WINDOW)
                                                  : GetSysColor(COLOR_WINDOWTEXT);
        gfx::TextLayout text(MenuItemLabel(items[i].text), TextFormatOf(font), float(r.right - r.left),
                             float(r.bottom - r.top));
        text.SetTextAlignment(gfx::TextAlignment::Center);
        text.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
        text.SetWordWrapping(gfx::WordWrapping::NoWrap);
        target->DrawTextLayout({float(r.left), float(r.top)}, text, gfx::SolidColorBrush(ColorOf(ink)));
    }
    target->EndDraw();
    DeleteObject(font);
    BackBufferView view;
    view.pixels = pixels.data();
    view.width = static_cast<std::uint32_t>(width);
    view.height = static_cast<std::uint32_t>(height);
    view.stride = static_cast<std::uint32_t>(width) * 4;
    Backend().PresentMenuBar(window, view);
}

void SetOpenTitle(HWND window, int position)
{
    {
        Bars& bars = AllBars();
        std::lock_guard<std::mutex> hold(bars.mutex);
        auto found = bars.byWindow.find(window);
        if (found == bars.byWindow.end())
            return;
        found->second.open = position;
    }
    PaintBar(window);
}

// A press on the bar opens the pop-up menu of the title under it.
void ClickBar(HWND window, POINT screen)
{
    CMenu* menu = GetMenu(window);
    POINT origin{0, 0};
    if (!menu || !ClientToScreen(window, origin) || !IsWindowEnabled(window))
        return;
    const MenuBarLayout layout = LayOutMenuBar(*menu, static_cast<int>(GetDpiForWindow(window)));
    const int x = screen.x - origin.x;
    for (std::size_t i = 0; i < layout.titles.size(); ++i)
        if (x >= layout.titles[i].left && x < layout.titles[i].right) {
            OpenMenuBarPopup(window, static_cast<int>(i));
            return;
        }
}

// The bar's height at the window's DPI, kept in the window layer.
void FitBarHeight(HWND window, CMenu* menu)
{
    if (!GetMenuBarHooks().paint)
        SetMenuBarHooks({&PaintBar, &ClickBar});
    SetMenuBarHeight(window, menu ? LayOutMenuBar(*menu, static_cast<int>(GetDpiForWindow(window))).height : 0);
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
    FitBarHeight(window, menu);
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
    CMenu* menu = nullptr;
    {
        Bars& bars = AllBars();
        std::lock_guard<std::mutex> hold(bars.mutex);
        auto found = bars.byWindow.find(window);
        if (found == bars.byWindow.end())
            return false;
        ++found->second.draws;
        menu = found->second.menu;
    }
    // The titles may have changed (or the DPI): the height follows them.
    FitBarHeight(window, menu);
    PaintBar(window);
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
    SetOpenTitle(window, position);
    UINT chosen = popup->TrackForChoice(TPM_LEFTALIGN | TPM_TOPALIGN, at, window);
    while (IsSubmenuChoice(chosen) && IsWindow(window)) {
        const int item = static_cast<int>(chosen & 0x7FFFFFFFu);
        CMenu* sub = popup->GetSubMenu(item);
        if (!sub) {
            chosen = 0;
            break;
        }
        // The sub-menu opens where its item was chosen.
        GetCursorPos(at);
        SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), item);
        popup = sub;
        chosen = popup->TrackForChoice(TPM_LEFTALIGN | TPM_TOPALIGN, at, window);
    }
    if (IsWindow(window))
        SetOpenTitle(window, -1);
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
