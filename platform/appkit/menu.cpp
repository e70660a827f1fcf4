#include "platform/appkit/menu.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "platform/appkit/dialog.h"
#include "platform/window/backend.h"
#include "platform/window/control_paint.h"
#include "platform/window/gdi.h"
#include "platform/window/monitor.h"

namespace platform::appkit {

namespace {

constexpr char kMenuClass[] = "MorvanePopupMenu";

// Sizes at 96 DPI: the frame, the room above the first and below the last item, the room
// round an item's text, the check-mark column, the room after the text, the space before a
// shortcut, a separator's height and the narrowest menu.
constexpr int kBorder = 1;
constexpr int kPadY = 3;
constexpr int kItemPadY = 4;
constexpr int kCheckColumn = 26;
// The room left of an item's text in a menu without check marks.
constexpr int kNoCheckColumn = 10;
constexpr int kTextRight = 24;
constexpr int kShortcutGap = 24;
constexpr int kSeparatorHeight = 9;
constexpr int kMinWidth = 100;
// The menu font: the desktop's user-interface face at 9 points.
constexpr int kFontPoints = 9;
// The frame colour; the rest are the desktop's system colours.
constexpr std::uint32_t kFrameColor = 0x979797;

struct ChooserHook {
    std::mutex mutex;
    PopupMenuChooser chooser;
};

ChooserHook& Hook()
{
    static auto* hook = new ChooserHook; // lives until the process ends
    return *hook;
}

PopupMenuChooser CurrentChooser()
{
    ChooserHook& h = Hook();
    std::lock_guard<std::mutex> hold(h.mutex);
    return h.chooser;
}

thread_local bool t_tracking = false;

bool Choosable(const PopupMenuItem& item) { return !item.separator && !item.grayed; }

// A menu being tracked: its items laid out at the DPI of its monitor, the highlight, and the
// outcome once the menu is done.
struct Tracker {
    std::vector<PopupMenuItem> items;
    std::vector<RECT> rows; // client coordinates, one per item
    HFONT font = nullptr;
    int dpi = 96;
    int hot = -1;
    bool armed = false;  // a press inside the menu, or a move since it opened
    POINT opened{0, 0};  // the pointer when the menu opened
    bool done = false;
    UINT chosen = 0;
    bool noCheck = false; // MNS_NOCHECK

    int Scale(int value) const { return static_cast<int>(std::lround(value * double(dpi) / 96.0)); }
    int CheckColumn() const { return Scale(noCheck ? kNoCheckColumn : kCheckColumn); }

    int ItemAt(POINT client) const
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const RECT& r = rows[i];
            if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
                return Choosable(items[i]) ? static_cast<int>(i) : -1;
        }
        return -1;
    }

    // The next choosable item from the highlight in the direction, wrapping; -1 when none.
    int Step(int direction) const
    {
        const int count = static_cast<int>(items.size());
        int at = hot;
        for (int tried = 0; tried < count; ++tried) {
            at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
            if (Choosable(items[static_cast<std::size_t>(at)]))
                return at;
        }
        return -1;
    }

    // The first outcome stands (letting go of the pointer afterwards closes nothing again).
    void Finish(int index)
    {
        if (done)
            return;
        done = true;
        chosen = index >= 0 ? items[static_cast<std::size_t>(index)].id : 0;
    }
};

// Lays the items out and gives the menu's size.
SIZE LayOut(Tracker& t)
{
    const int lineHeight = ControlPainter::LineHeight(t.font);
    const int itemHeight = lineHeight + 2 * t.Scale(kItemPadY);
    auto widthOf = [&](const std::string& text) {
        return static_cast<int>(std::ceil(ControlPainter::TextWidth(text, t.font)));
    };
    int labelWidth = 0, shortcutWidth = 0;
    for (const PopupMenuItem& item : t.items) {
        if (item.separator)
            continue;
        labelWidth = std::max(labelWidth, widthOf(MenuItemLabel(item.text)));
        const std::string shortcut = MenuItemShortcut(item.text);
        if (!shortcut.empty())
            shortcutWidth = std::max(shortcutWidth, widthOf(shortcut));
    }
    const int border = std::max(1, t.Scale(kBorder));
    int inner = t.CheckColumn() + labelWidth + t.Scale(kTextRight);
    if (shortcutWidth > 0)
        inner += t.Scale(kShortcutGap) + shortcutWidth;
    const int width = std::max(t.Scale(kMinWidth), inner + 2 * border);
    int y = border + t.Scale(kPadY);
    t.rows.clear();
    for (const PopupMenuItem& item : t.items) {
        const int height = item.separator ? t.Scale(kSeparatorHeight) : itemHeight;
        t.rows.push_back({border, y, width - border, y + height});
        y += height;
    }
    return {width, y + t.Scale(kPadY) + border};
}

// The menu's rectangle: its corner at the point as the flags say, moved inside the monitor.
RECT Place(POINT point, SIZE size, UINT flags, const RECT& screen)
{
    int x = (flags & TPM_RIGHTALIGN) ? point.x - size.cx : point.x;
    int y = (flags & TPM_BOTTOMALIGN) ? point.y - size.cy : point.y;
    x = std::max<int>(screen.left, std::min<int>(x, screen.right - size.cx));
    y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - size.cy));
    return {x, y, x + size.cx, y + size.cy};
}

class PopupMenuWnd : public CWnd {
public:
    explicit PopupMenuWnd(Tracker& tracker) : t_(tracker) {}

    void SetHot(int hot)
    {
        if (t_.hot == hot)
            return;
        t_.hot = hot;
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }

    void OnKey(UINT key)
    {
        switch (key) {
        case VK_DOWN: SetHot(t_.Step(+1)); break;
        case VK_UP: SetHot(t_.Step(-1)); break;
        case VK_HOME:
            t_.hot = -1;
            SetHot(t_.Step(+1));
            break;
        case VK_END:
            t_.hot = -1;
            SetHot(t_.Step(-1));
            break;
        case VK_RETURN: t_.Finish(t_.hot); break;
        case VK_ESCAPE: t_.Finish(-1); break;
        default: break;
        }
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;
        // Another program destroyed the menu on the display: it closes unchosen.
        case WM_WINDOWLOSTFROMDISPLAY: t_.Finish(-1); return 0;
        case WM_MOUSEMOVE: {
            POINT screen = at;
            ClientToScreen(m_hWnd, screen);
            if (screen.x != t_.opened.x || screen.y != t_.opened.y)
                t_.armed = true;
            SetHot(t_.ItemAt(at));
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (!Inside(at)) {
                t_.Finish(-1); // a press outside closes the menu unchosen
                return 0;
            }
            t_.armed = true;
            SetHot(t_.ItemAt(at));
            return 0;
        case WM_LBUTTONUP: {
            const int item = t_.ItemAt(at);
            if (item >= 0 && t_.armed)
                t_.Finish(item);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window took the pointer: the menu gives up.
            if (static_cast<HWND>(lParam) != m_hWnd)
                t_.Finish(-1);
            return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    bool Inside(POINT client) const
    {
        RECT r;
        GetClientRect(m_hWnd, r);
        return client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom;
    }

    void Paint()
    {
        ControlPainter painter(m_hWnd);
        const RECT client = painter.Client();
        painter.Fill(client, GetSysColor(COLOR_BTNFACE));
        for (int b = 0; b < std::max(1, t_.Scale(kBorder)); ++b)
            painter.Frame({client.left + b, client.top + b, client.right - b, client.bottom - b}, kFrameColor);
        const int checkColumn = t_.CheckColumn();
        for (std::size_t i = 0; i < t_.items.size(); ++i) {
            const PopupMenuItem& item = t_.items[i];
            const RECT& row = t_.rows[i];
            if (item.separator) {
                const int middle = (row.top + row.bottom) / 2, thickness = std::max(1, t_.Scale(1));
                painter.Fill({row.left + checkColumn, middle, row.right - t_.Scale(4), middle + thickness},
                             GetSysColor(COLOR_BTNSHADOW));
                continue;
            }
            const bool hot = static_cast<int>(i) == t_.hot;
            if (hot)
                painter.Fill({row.left + t_.Scale(2), row.top, row.right - t_.Scale(2), row.bottom},
                             GetSysColor(COLOR_HIGHLIGHT));
            const std::uint32_t ink = item.grayed ? GetSysColor(COLOR_GRAYTEXT)
                                      : hot       ? GetSysColor(COLOR_WINDOW)
                                                  : GetSysColor(COLOR_WINDOWTEXT);
            if (item.checked && !t_.noCheck) {
                const int side = std::min(checkColumn, row.bottom - row.top) - t_.Scale(8);
                const int left = row.left + (checkColumn - side) / 2, top = row.top + (row.bottom - row.top - side) / 2;
                if (item.radio) {
                    const int dot = std::max(2, side / 2);
                    const int l = left + (side - dot) / 2, tp = top + (side - dot) / 2;
                    painter.Fill({l, tp, l + dot, tp + dot}, ink);
                } else {
                    painter.Check({left, top, left + side, top + side}, ink);
                }
            }
            if (item.submenu) {
                // A sub-menu's item ends in a small right-pointing mark.
                const int side = t_.Scale(3);
                const int x = row.right - t_.Scale(kTextRight) / 2, y = (row.top + row.bottom) / 2;
                for (int d = 0; d <= side; ++d)
                    painter.Fill({x - side + d, y - (side - d), x - side + d + 1, y + (side - d) + 1}, ink);
            }
            const RECT text{row.left + checkColumn, row.top, row.right - t_.Scale(kTextRight), row.bottom};
            painter.Text(MenuItemLabel(item.text), text, t_.font, ink, ControlText{});
            const std::string shortcut = MenuItemShortcut(item.text);
            if (!shortcut.empty()) {
                ControlText right;
                right.align = gfx::TextAlignment::Trailing;
                painter.Text(shortcut, text, t_.font, ink, right);
            }
        }
    }

    Tracker& t_;
};

bool IsKeyboardMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP || message == WM_MOUSEWHEEL;
}

// Shows the menu and runs its loop; the chosen id or 0.
UINT Track(const PopupMenuRequest& request)
{
    if (!RegisterWndClass(kMenuClass, 0, IDC_ARROW))
        return 0;
    Tracker t;
    t.items = request.items;
    t.noCheck = (request.style & MNS_NOCHECK) != 0;
    const HMONITOR monitor = MonitorFromPoint(request.point, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 96, dpiY = 96;
    GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    t.dpi = static_cast<int>(dpiY);
    LOGFONT logFont;
    logFont.lfHeight = -static_cast<int>(std::lround(kFontPoints * double(dpiY) / 72.0));
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfFaceName = "Segoe UI";
    t.font = CreateFontIndirect(logFont);
    MONITORINFOEX info;
    GetMonitorInfo(monitor, info);
    const RECT rect = Place(request.point, LayOut(t), request.flags, info.rcMonitor);

    const HWND owner = request.owner ? GetAncestor(request.owner, GA_ROOT) : 0;
    PopupMenuWnd menu(t);
    if (!menu.CreateEx(0, kMenuClass, "", WS_POPUP, rect, owner, 0)) {
        DeleteObject(t.font);
        return 0;
    }
    const HWND window = menu.m_hWnd;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    GetCursorPos(t.opened);
    SetCapture(window);
    // Keys reach the thread only through a focus: without one the menu takes it for its time.
    const HWND focusBefore = GetFocus();
    const HWND activeBefore = GetActiveWindow();
    const bool tookFocus = !focusBefore || GetWindowThreadId(focusBefore) != CurrentThreadId();
    if (tookFocus)
        SetFocus(window);
    Backend().KeyboardGrabbed(window);
    UpdateWindow(window);

    bool quit = false;
    WPARAM quitCode = 0;
    while (!t.done && IsWindow(window) && (!owner || IsWindow(owner))) {
        Message m;
        if (PeekMessage(m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == kQuitMessage) {
                quit = true;
                quitCode = m.wParam;
                break;
            }
            // While the menu is open every key is the menu's, whichever window has the focus.
            if (IsKeyboardMessage(m.message)) {
                if (m.message == WM_KEYDOWN)
                    menu.OnKey(static_cast<UINT>(m.wParam));
                continue;
            }
            DispatchMessage(m);
            continue;
        }
        if (!RunModalIdleHook(window))
            WaitForMessage(-1);
    }

    Backend().KeyboardGrabbed(0);
    if (GetCapture() == window)
        ReleaseCapture();
    if (IsWindow(window))
        menu.DestroyWindow();
    if (tookFocus) {
        // The focus goes back to nobody, and the window that was active stays so.
        if (activeBefore && IsWindow(activeBefore) && IsWindowEnabled(activeBefore))
            SetFocus(activeBefore);
        SetFocus(focusBefore && IsWindow(focusBefore) ? focusBefore : 0);
    }
    DeleteObject(t.font);
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return t.done ? t.chosen : 0;
}

} // namespace

bool CMenu::CreatePopupMenu()
{
    if (made_)
        return false;
    made_ = true;
    style_ = 0;
    items_.clear();
    return true;
}

bool CMenu::SetMenuStyle(UINT style)
{
    if (!made_)
        return false;
    style_ = style;
    return true;
}

PopupMenuItem CMenu::MakeItem(UINT flags, std::uintptr_t id, const std::string& text)
{
    PopupMenuItem item;
    if (flags & MF_SEPARATOR) {
        item.separator = true;
        return item;
    }
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<CMenu*>(id);
    else
        item.id = static_cast<UINT>(id);
    item.text = text;
    item.checked = (flags & MF_CHECKED) != 0;
    item.grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    return item;
}

void CMenu::Renumber()
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].submenu)
            items_[i].id = SubmenuChoice(static_cast<int>(i));
}

int CMenu::Find(UINT item, UINT flags) const
{
    if (!made_)
        return -1;
    if (flags & MF_BYPOSITION)
        return item < items_.size() ? static_cast<int>(item) : -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].separator && !items_[i].submenu && items_[i].id == item)
            return static_cast<int>(i);
    return -1;
}

bool CMenu::AppendMenu(UINT flags, std::uintptr_t id, const std::string& text)
{
    if (!made_)
        return false;
    items_.push_back(MakeItem(flags, id, text));
    Renumber();
    return true;
}

bool CMenu::InsertMenu(UINT item, UINT flags, std::uintptr_t id, const std::string& text)
{
    if (!made_)
        return false;
    std::size_t at = items_.size();
    if (flags & MF_BYPOSITION) {
        at = std::min<std::size_t>(item, items_.size());
    } else {
        const int found = Find(item, flags);
        if (found < 0)
            return false;
        at = static_cast<std::size_t>(found);
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, id, text));
    Renumber();
    return true;
}

bool CMenu::ModifyMenu(UINT item, UINT flags, std::uintptr_t id, const std::string& text)
{
    const int found = Find(item, flags);
    if (found < 0)
        return false;
    items_[static_cast<std::size_t>(found)] = MakeItem(flags, id, text);
    Renumber();
    return true;
}

bool CMenu::DeleteMenu(UINT item, UINT flags)
{
    const int found = Find(item, flags);
    if (found < 0)
        return false;
    items_.erase(items_.begin() + found);
    Renumber();
    return true;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags)
{
    const int found = Find(item, flags);
    if (found < 0)
        return 0xFFFFFFFFu;
    PopupMenuItem& entry = items_[static_cast<std::size_t>(found)];
    const UINT previous = entry.grayed ? MF_GRAYED : MF_ENABLED;
    entry.grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    return previous;
}

bool CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags)
{
    const int target = Find(check, flags);
    if (target < 0 || items_[static_cast<std::size_t>(target)].separator)
        return false;
    // The range runs over positions, or over the positions of the items with ids in it.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        PopupMenuItem& entry = items_[i];
        if (entry.separator || entry.submenu)
            continue;
        const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : entry.id;
        if (key < first || key > last)
            continue;
        entry.checked = false;
        entry.radio = false;
    }
    PopupMenuItem& marked = items_[static_cast<std::size_t>(target)];
    marked.checked = true;
    marked.radio = true;
    return true;
}

UINT CMenu::GetMenuItemID(int position) const
{
    if (!made_ || position < 0 || static_cast<std::size_t>(position) >= items_.size())
        return 0xFFFFFFFFu;
    const PopupMenuItem& entry = items_[static_cast<std::size_t>(position)];
    if (entry.submenu)
        return 0xFFFFFFFFu;
    return entry.separator ? 0 : entry.id;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    if (!made_ || position < 0 || static_cast<std::size_t>(position) >= items_.size())
        return nullptr;
    return items_[static_cast<std::size_t>(position)].submenu;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    const int found = Find(item, flags);
    if (found < 0)
        return 0xFFFFFFFFu;
    const PopupMenuItem& entry = items_[static_cast<std::size_t>(found)];
    return (entry.separator ? MF_SEPARATOR : 0) | (entry.submenu ? MF_POPUP : 0) | (entry.grayed ? MF_GRAYED : 0) |
           (entry.checked ? MF_CHECKED : 0);
}

std::string CMenu::GetMenuString(UINT item, UINT flags) const
{
    const int found = Find(item, flags);
    return found < 0 ? std::string() : items_[static_cast<std::size_t>(found)].text;
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags)
{
    const int found = Find(item, flags);
    if (found < 0 || items_[static_cast<std::size_t>(found)].separator)
        return 0xFFFFFFFFu;
    PopupMenuItem& entry = items_[static_cast<std::size_t>(found)];
    const UINT previous = entry.checked ? MF_CHECKED : MF_UNCHECKED;
    entry.checked = (flags & MF_CHECKED) != 0;
    entry.radio = false;
    return previous;
}

int CMenu::GetMenuItemCount() const { return made_ ? static_cast<int>(items_.size()) : -1; }

UINT CMenu::TrackForChoice(UINT flags, POINT at, HWND owner)
{
    if (!made_ || items_.empty() || t_tracking)
        return 0;
    PopupMenuRequest request;
    request.items = items_;
    request.flags = flags;
    request.style = style_;
    request.point = at;
    request.owner = owner;
    request.menu = this;

    t_tracking = true;
    UINT chosen = 0;
    if (const PopupMenuChooser chooser = CurrentChooser())
        chosen = chooser(request);
    else
        chosen = Track(request);
    t_tracking = false;
    const bool known = std::any_of(items_.begin(), items_.end(), [&](const PopupMenuItem& item) {
        return Choosable(item) && item.id == chosen;
    });
    return known ? chosen : 0;
}

int CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner)
{
    const HWND ownerWindow = owner ? owner->m_hWnd : 0;
    UINT chosen = TrackForChoice(flags, {x, y}, ownerWindow);
    if (IsSubmenuChoice(chosen))
        chosen = 0; // a lone pop-up menu opens no sub-menus
    if (flags & TPM_RETURNCMD)
        return static_cast<int>(chosen);
    if (chosen == 0)
        return 0;
    if (ownerWindow)
        platform::PostMessage(ownerWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<std::uint16_t>(chosen)), 0);
    return 1;
}

bool CMenu::DestroyMenu()
{
    if (!made_)
        return false;
    made_ = false;
    style_ = 0;
    items_.clear();
    return true;
}

std::string MenuItemLabel(const std::string& text)
{
    std::string label;
    const std::size_t end = std::min(text.find('\t'), text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '&') {
            if (i + 1 < end && text[i + 1] == '&') {
                label += '&';
                ++i;
            }
            continue;
        }
        label += text[i];
    }
    return label;
}

std::string MenuItemShortcut(const std::string& text)
{
    const std::size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

void SetPopupMenuChooserForTesting(PopupMenuChooser chooser)
{
    ChooserHook& h = Hook();
    std::lock_guard<std::mutex> hold(h.mutex);
    h.chooser = std::move(chooser);
}

} // namespace platform::appkit
