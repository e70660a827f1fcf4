#include "platform/window/combo_box.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/window/control_paint.h"
#include "platform/window/gdi.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace platform {

namespace {

constexpr char kListClass[] = "ComboLBox";
// Colours of the light desktop scheme the list is drawn in.
constexpr std::uint32_t kBorder = 0xADADAD;
constexpr std::uint32_t kListBorder = 0x646464;
// The room before an item's text at 96 DPI.
constexpr int kTextIndent = 4;
// What the edit of an editable combo box understands and tells (platform/appkit/edit.h).
constexpr UINT kEditSetSel = 0x00B1;
constexpr UINT kEditLimitText = 0x00C5;
constexpr UINT kEditSetFocus = 0x0100;
constexpr UINT kEditKillFocus = 0x0200;
constexpr UINT kEditChange = 0x0300;
// The room the edit's own margin leaves before its text at 96 DPI.
constexpr int kEditMargin = 2;

struct ComboData {
    std::vector<std::string> items;
    LRESULT selection = CB_ERR;
    HFONT font = nullptr;
    int itemHeight = 0; // 0: one line of the font
    int droppedWidth = 0;
    HWND list = 0;      // the dropped list
    LRESULT hot = CB_ERR; // the item under the pointer or the arrow keys in the dropped list
    bool armed = false;   // the list takes the next release as a choice
    bool focused = false;
    bool fillingEdit = false; // the combo itself is setting its edit's text
};

struct Combos {
    std::mutex mutex;
    std::map<HWND, ComboData> lists;
};

Combos& Lists()
{
    static Combos* combos = new Combos; // lives until the process ends
    return *combos;
}

// A copy of the combo's record, taken under the lock (empty for a gone combo).
std::optional<ComboData> Snapshot(HWND combo)
{
    Combos& c = Lists();
    std::lock_guard<std::mutex> hold(c.mutex);
    auto it = c.lists.find(combo);
    if (it == c.lists.end())
        return std::nullopt;
    return it->second;
}

template <typename Change>
void Update(HWND combo, Change change)
{
    Combos& c = Lists();
    std::lock_guard<std::mutex> hold(c.mutex);
    auto it = c.lists.find(combo);
    if (it != c.lists.end())
        change(it->second);
}

int Scale(int value, HWND window) { return static_cast<int>(std::lround(value * double(GetDpiForWindow(window)) / 96.0)); }

int ItemHeight(const ComboData& d) { return d.itemHeight > 0 ? d.itemHeight : ControlPainter::LineHeight(d.font); }

bool IsEditable(HWND combo) { return (GetWindowLongPtr(combo, GWL_STYLE) & CBS_KINDMASK) == CBS_DROPDOWN; }

int ArrowWidth(HWND combo, const RECT& client)
{
    return std::min<int>(client.bottom - client.top, Scale(17, combo));
}

// The combo's edit gets the text as the combo's own doing: no CBN_EDITCHANGE, all of it
// selected.
void FillEdit(HWND combo, const std::string& text)
{
    const HWND edit = GetComboEdit(combo);
    if (!edit) {
        DefWindowProc(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text));
        return;
    }
    Update(combo, [](ComboData& d) { d.fillingEdit = true; });
    SetWindowText(edit, text);
    Update(combo, [](ComboData& d) { d.fillingEdit = false; });
    SendMessage(edit, kEditSetSel, 0, -1);
}

void Notify(HWND combo, UINT code)
{
    const HWND parent = GetParent(combo);
    if (parent)
        SendMessage(parent, WM_COMMAND,
                    static_cast<WPARAM>(MAKELPARAM(static_cast<std::uint16_t>(GetWindowLongPtr(combo, GWLP_ID)),
                                                   static_cast<std::uint16_t>(code))),
                    static_cast<LPARAM>(combo));
}

// The user's choice: a different item is told to the parent.
void Choose(HWND combo, LRESULT index)
{
    bool changed = false;
    Update(combo, [&](ComboData& d) {
        if (index >= 0 && index < static_cast<LRESULT>(d.items.size()) && index != d.selection) {
            d.selection = index;
            changed = true;
        }
    });
    if (!changed)
        return;
    if (IsEditable(combo)) {
        std::string text;
        if (const auto data = Snapshot(combo))
            text = data->items[static_cast<std::size_t>(index)];
        FillEdit(combo, text);
    }
    InvalidateRect(combo, nullptr, true);
    Notify(combo, CBN_SELCHANGE);
}

void CloseList(HWND combo)
{
    HWND list = 0;
    Update(combo, [&](ComboData& d) { list = std::exchange(d.list, 0); });
    if (!list)
        return;
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
    InvalidateRect(combo, nullptr, true);
    Notify(combo, CBN_CLOSEUP);
}

void DropList(HWND combo)
{
    const auto data = Snapshot(combo);
    if (!data || data->list || !IsWindowEnabled(combo))
        return;
    Notify(combo, CBN_DROPDOWN);
    RECT rect;
    GetWindowRect(combo, rect);
    const int count = std::max<int>(1, static_cast<int>(data->items.size()));
    const int width = std::max<int>(rect.right - rect.left, data->droppedWidth);
    const HWND list = CreateWindowEx(0, kListClass, "", WS_POPUP, rect.left, rect.bottom, width,
                                     count * ItemHeight(*data) + 2, combo, 0);
    if (!list)
        return;
    Update(combo, [&](ComboData& d) {
        d.list = list;
        d.hot = d.selection;
        d.armed = false;
    });
    ShowWindow(list, SW_SHOWNOACTIVATE);
    SetCapture(list);
    InvalidateRect(combo, nullptr, true);
}

LRESULT ItemAt(HWND combo, HWND list, POINT point)
{
    const auto data = Snapshot(combo);
    RECT client;
    GetClientRect(list, client);
    if (!data || point.x < 0 || point.x >= client.right || point.y < 1 || point.y >= client.bottom - 1)
        return CB_ERR;
    const auto index = static_cast<LRESULT>((point.y - 1) / std::max(1, ItemHeight(*data)));
    return index < static_cast<LRESULT>(data->items.size()) ? index : CB_ERR;
}

void PaintCombo(HWND combo)
{
    ControlPainter painter(combo);
    const auto data = Snapshot(combo);
    if (!data)
        return;
    const RECT client = painter.Client();
    const bool enabled = IsWindowEnabled(combo);
    const bool editable = IsEditable(combo);
    painter.Fill(client, GetSysColor(editable && enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    painter.Frame(client, enabled && (data->focused || data->list) ? GetSysColor(COLOR_HIGHLIGHT) : kBorder);
    const int arrow = ArrowWidth(combo, client);
    painter.Arrow({client.right - arrow, client.top, client.right, client.bottom},
                  GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // The edit shows the text of the editable form.
    if (!editable && data->selection >= 0 && data->selection < static_cast<LRESULT>(data->items.size())) {
        const int indent = Scale(kTextIndent, combo);
        painter.Text(data->items[static_cast<std::size_t>(data->selection)],
                     {client.left + indent, client.top, client.right - arrow, client.bottom}, data->font,
                     GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT), ControlText{});
    }
}

void PaintList(HWND list)
{
    ControlPainter painter(list);
    const auto data = Snapshot(GetParent(list));
    painter.Fill(painter.Client(), GetSysColor(COLOR_WINDOW));
    painter.Frame(painter.Client(), kListBorder);
    if (!data)
        return;
    const int height = ItemHeight(*data), indent = Scale(kTextIndent, list);
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        const RECT row{1, 1 + static_cast<int>(i) * height, painter.Client().right - 1, 1 + static_cast<int>(i + 1) * height};
        const bool hot = static_cast<LRESULT>(i) == data->hot;
        if (hot)
            painter.Fill(row, GetSysColor(COLOR_HIGHLIGHT));
        painter.Text(data->items[i], {row.left + indent, row.top, row.right, row.bottom}, data->font,
                     hot ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_WINDOWTEXT), ControlText{});
    }
}

void SetHot(HWND combo, LRESULT hot)
{
    HWND list = 0;
    Update(combo, [&](ComboData& d) {
        if (d.hot != hot) {
            d.hot = hot;
            list = d.list;
        }
    });
    if (list)
        InvalidateRect(list, nullptr, true);
}

LRESULT ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND combo = GetParent(list);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: PaintList(list); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: {
        const LRESULT item = ItemAt(combo, list, at);
        if (item != CB_ERR)
            SetHot(combo, item);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        RECT client;
        GetClientRect(list, client);
        if (at.x < 0 || at.y < 0 || at.x >= client.right || at.y >= client.bottom) {
            CloseList(combo); // a press outside closes the list unchosen
            return 0;
        }
        Update(combo, [](ComboData& d) { d.armed = true; });
        return 0;
    }
    case WM_LBUTTONUP: {
        const LRESULT item = ItemAt(combo, list, at);
        const auto data = Snapshot(combo);
        // The release of the press that dropped the list chooses nothing unless it falls on an item.
        if (item == CB_ERR) {
            Update(combo, [](ComboData& d) { d.armed = true; });
            return 0;
        }
        CloseList(combo);
        Choose(combo, item);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (static_cast<HWND>(lParam) != list)
            CloseList(combo);
        return 0;
    default: return DefWindowProc(list, message, wParam, lParam);
    }
}

void OnKey(HWND combo, WPARAM key)
{
    const auto data = Snapshot(combo);
    if (!data)
        return;
    const auto last = static_cast<LRESULT>(data->items.size()) - 1;
    if (data->list) {
        switch (key) {
        case VK_UP: SetHot(combo, std::max<LRESULT>(0, data->hot - 1)); break;
        case VK_DOWN: SetHot(combo, std::min<LRESULT>(last, data->hot + 1)); break;
        case VK_RETURN:
        case VK_F4:
            CloseList(combo);
            Choose(combo, data->hot);
            break;
        case VK_ESCAPE: CloseList(combo); break;
        default: break;
        }
        return;
    }
    if (last < 0)
        return;
    switch (key) {
    case VK_UP: Choose(combo, std::max<LRESULT>(0, data->selection - 1)); break;
    case VK_DOWN: Choose(combo, std::min<LRESULT>(last, data->selection + 1)); break;
    case VK_HOME: Choose(combo, 0); break;
    case VK_END: Choose(combo, last); break;
    case VK_F4: DropList(combo); break;
    default: break;
    }
}

// What the edit of an editable combo tells it.
void OnEditNotify(HWND combo, UINT code)
{
    const HWND edit = GetComboEdit(combo);
    switch (code) {
    case kEditChange: {
        // The combo's own text follows its edit's.
        const std::string text = GetWindowText(edit);
        DefWindowProc(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text));
        bool typed = false;
        Update(combo, [&](ComboData& d) {
            typed = !d.fillingEdit;
            if (typed)
                d.selection = CB_ERR;
        });
        if (typed)
            Notify(combo, CBN_EDITCHANGE);
        break;
    }
    case kEditSetFocus:
    case kEditKillFocus:
        Update(combo, [&](ComboData& d) { d.focused = code == kEditSetFocus; });
        if (code == kEditKillFocus)
            CloseList(combo);
        InvalidateRect(combo, nullptr, true);
        break;
    default: break;
    }
}

LRESULT ComboProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Combos& c = Lists();
    switch (message) {
    case WM_COMMAND:
        if (IsEditable(window) && lParam && static_cast<HWND>(lParam) == GetComboEdit(window))
            OnEditNotify(window, HIWORD(wParam));
        return 0;
    case WM_SETTEXT:
        if (IsEditable(window) && GetComboEdit(window)) {
            Update(window, [](ComboData& d) { d.selection = CB_ERR; });
            FillEdit(window, lParam ? *reinterpret_cast<const std::string*>(lParam) : std::string());
            InvalidateRect(window, nullptr, true);
            return 1;
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_SIZE: PlaceComboEdit(window); return 0;
    case CB_LIMITTEXT:
        if (const HWND edit = GetComboEdit(window)) {
            SendMessage(edit, kEditLimitText, wParam, 0);
            return 1;
        }
        return 0;
    case WM_NCCREATE: {
        std::lock_guard<std::mutex> hold(c.mutex);
        c.lists[window] = ComboData{};
        return 1;
    }
    case WM_DESTROY: CloseList(window); return 0;
    case WM_NCDESTROY: {
        std::lock_guard<std::mutex> hold(c.mutex);
        c.lists.erase(window);
        return 0;
    }
    case WM_PAINT: PaintCombo(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return 0x0001; // the arrow keys
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(GetComboEdit(window) ? GetComboEdit(window) : window);
        const auto data = Snapshot(window);
        if (data && data->list)
            CloseList(window);
        else
            DropList(window);
        return 0;
    }
    case WM_KEYDOWN: OnKey(window, wParam); return 0;
    case WM_SETFOCUS:
        // The editable form types into its edit.
        if (const HWND edit = GetComboEdit(window)) {
            SetFocus(edit);
            SendMessage(edit, kEditSetSel, 0, -1);
            return 0;
        }
        [[fallthrough]];
    case WM_KILLFOCUS:
        if (GetComboEdit(window))
            return 0;
        Update(window, [&](ComboData& d) { d.focused = message == WM_SETFOCUS; });
        if (message == WM_KILLFOCUS)
            CloseList(window);
        InvalidateRect(window, nullptr, true);
        return 0;
    case WM_ENABLE:
        if (!wParam)
            CloseList(window);
        if (const HWND edit = GetComboEdit(window))
            EnableWindow(edit, wParam != 0);
        InvalidateRect(window, nullptr, true);
        return 0;
    case WM_SETFONT: {
        Update(window, [&](ComboData& d) { d.font = reinterpret_cast<HFONT>(wParam); });
        const int frame = Scale(kComboFrame, window);
        RECT rect;
        GetWindowRect(window, rect);
        POINT origin{rect.left, rect.top};
        if (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD)
            ScreenToClient(GetParent(window), origin);
        MoveWindow(window, origin.x, origin.y, rect.right - rect.left,
                   ControlPainter::LineHeight(reinterpret_cast<HFONT>(wParam)) + 2 * frame, lParam != 0);
        PlaceComboEdit(window);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard<std::mutex> hold(c.mutex);
        return reinterpret_cast<LRESULT>(c.lists[window].font);
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        LRESULT at = CB_ERR;
        Update(window, [&](ComboData& d) {
            const auto count = static_cast<LRESULT>(d.items.size());
            at = message == CB_INSERTSTRING ? static_cast<LRESULT>(wParam) : count;
            if (at < 0)
                at = count;
            if (at > count) {
                at = CB_ERR;
                return;
            }
            d.items.insert(d.items.begin() + at, lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (d.selection >= at)
                ++d.selection;
        });
        return at;
    }
    case CB_DELETESTRING: {
        LRESULT left = CB_ERR;
        Update(window, [&](ComboData& d) {
            const auto index = static_cast<LRESULT>(wParam);
            if (index < 0 || index >= static_cast<LRESULT>(d.items.size()))
                return;
            d.items.erase(d.items.begin() + index);
            if (d.selection == index)
                d.selection = CB_ERR;
            else if (d.selection > index)
                --d.selection;
            left = static_cast<LRESULT>(d.items.size());
        });
        InvalidateRect(window, nullptr, true);
        return left;
    }
    case CB_GETCOUNT: {
        std::lock_guard<std::mutex> hold(c.mutex);
        return static_cast<LRESULT>(c.lists[window].items.size());
    }
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        std::lock_guard<std::mutex> hold(c.mutex);
        const ComboData& d = c.lists[window];
        const auto index = static_cast<LRESULT>(wParam);
        if (index < 0 || index >= static_cast<LRESULT>(d.items.size()))
            return CB_ERR;
        const std::string& text = d.items[static_cast<std::size_t>(index)];
        if (message == CB_GETLBTEXT) {
            if (!lParam)
                return CB_ERR;
            *reinterpret_cast<std::string*>(lParam) = text;
        }
        return static_cast<LRESULT>(text.size());
    }
    case CB_RESETCONTENT: {
        CloseList(window);
        Update(window, [](ComboData& d) {
            d.items.clear();
            d.selection = CB_ERR;
        });
        InvalidateRect(window, nullptr, true);
        return 0;
    }
    case CB_SETCURSEL: {
        LRESULT selection = CB_ERR;
        std::string text;
        Update(window, [&](ComboData& d) {
            const auto index = static_cast<LRESULT>(wParam);
            d.selection = index >= 0 && index < static_cast<LRESULT>(d.items.size()) ? index : CB_ERR;
            selection = d.selection;
            if (selection != CB_ERR)
                text = d.items[static_cast<std::size_t>(selection)];
        });
        if (IsEditable(window))
            FillEdit(window, text);
        InvalidateRect(window, nullptr, true);
        return selection;
    }
    case CB_GETCURSEL: {
        std::lock_guard<std::mutex> hold(c.mutex);
        return c.lists[window].selection;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropList(window);
        else
            CloseList(window);
        return 1;
    case CB_GETDROPPEDSTATE: {
        const auto data = Snapshot(window);
        return data && data->list ? 1 : 0;
    }
    case CB_SETITEMHEIGHT: {
        const auto which = static_cast<std::intptr_t>(wParam);
        const auto height = static_cast<int>(lParam);
        if (height <= 0 || height > 255)
            return CB_ERR;
        if (which >= 0)
            Update(window, [&](ComboData& d) { d.itemHeight = height; });
        return 0;
    }
    case CB_GETITEMHEIGHT: {
        const auto data = Snapshot(window);
        return data ? ItemHeight(*data) : CB_ERR;
    }
    case CB_SETDROPPEDWIDTH: {
        LRESULT width = 0;
        Update(window, [&](ComboData& d) { width = d.droppedWidth = std::max(0, static_cast<int>(wParam)); });
        return width;
    }
    case CB_GETDROPPEDWIDTH: {
        const auto data = Snapshot(window);
        RECT rect;
        GetWindowRect(window, rect);
        return data ? std::max<LRESULT>(data->droppedWidth, rect.right - rect.left) : CB_ERR;
    }
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

HWND GetComboEdit(HWND combo)
{
    if (!IsWindow(combo) || GetClassName(combo) != "ComboBox" || !IsEditable(combo))
        return 0;
    for (HWND child = GetWindow(combo, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtr(child, GWLP_ID) == kComboEditId)
            return child;
    return 0;
}

void PlaceComboEdit(HWND combo)
{
    const HWND edit = GetComboEdit(combo);
    const auto data = Snapshot(combo);
    if (!edit || !data)
        return;
    if (data->font && reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0)) != data->font)
        SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(data->font), 0);
    RECT client;
    GetClientRect(combo, client);
    const int frame = Scale(1, combo);
    const int left = std::max(frame, Scale(kTextIndent - kEditMargin, combo));
    const int right = std::max(left, static_cast<int>(client.right) - ArrowWidth(combo, client));
    const int height = std::max(0, static_cast<int>(client.bottom) - 2 * frame);
    MoveWindow(edit, left, frame, right - left, height, true);
}

namespace window_internal {

void RegisterBuiltInClasses()
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.classes.emplace("ComboBox", WNDCLASS{CS_DBLCLKS, ComboProcedure, LoadCursor(IDC_ARROW), "ComboBox"});
    s.classes.emplace(kListClass, WNDCLASS{0, ListProcedure, LoadCursor(IDC_ARROW), kListClass});
}

} // namespace window_internal

} // namespace platform
