#include "platform/window/combo_box.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/gdi.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace platform {

namespace {

struct ComboData {
    std::vector<std::string> items;
    LRESULT selection = CB_ERR;
    HFONT font = nullptr;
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

int LineHeight(HFONT font)
{
    HDC dc = GetDC(0);
    SelectObject(dc, font ? font : GetDefaultFont());
    SIZE size;
    GetTextExtentPoint32(dc, "Ag", size);
    ReleaseDC(0, dc);
    return size.cy;
}

LRESULT ComboProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Combos& c = Lists();
    switch (message) {
    case WM_NCCREATE: {
        std::lock_guard<std::mutex> hold(c.mutex);
        c.lists[window] = ComboData{};
        return 1;
    }
    case WM_NCDESTROY: {
        std::lock_guard<std::mutex> hold(c.mutex);
        c.lists.erase(window);
        return 0;
    }
    case WM_SETFONT: {
        {
            std::lock_guard<std::mutex> hold(c.mutex);
            c.lists[window].font = reinterpret_cast<HFONT>(wParam);
        }
        const double dpi = GetDpiForWindow(window);
        const int frame = static_cast<int>(std::lround(kComboFrame * dpi / 96.0));
        RECT rect;
        GetWindowRect(window, rect);
        POINT origin{rect.left, rect.top};
        if (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD)
            ScreenToClient(GetParent(window), origin);
        MoveWindow(window, origin.x, origin.y, rect.right - rect.left,
                   LineHeight(reinterpret_cast<HFONT>(wParam)) + 2 * frame, lParam != 0);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard<std::mutex> hold(c.mutex);
        return reinterpret_cast<LRESULT>(c.lists[window].font);
    }
    case CB_ADDSTRING: {
        std::lock_guard<std::mutex> hold(c.mutex);
        auto& items = c.lists[window].items;
        items.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return static_cast<LRESULT>(items.size() - 1);
    }
    case CB_GETCOUNT: {
        std::lock_guard<std::mutex> hold(c.mutex);
        return static_cast<LRESULT>(c.lists[window].items.size());
    }
    case CB_RESETCONTENT: {
        std::lock_guard<std::mutex> hold(c.mutex);
        c.lists[window].items.clear();
        c.lists[window].selection = CB_ERR;
        return 0;
    }
    case CB_SETCURSEL: {
        std::lock_guard<std::mutex> hold(c.mutex);
        ComboData& d = c.lists[window];
        const auto index = static_cast<LRESULT>(wParam);
        d.selection = index >= 0 && index < static_cast<LRESULT>(d.items.size()) ? index : CB_ERR;
        return d.selection;
    }
    case CB_GETCURSEL: {
        std::lock_guard<std::mutex> hold(c.mutex);
        return c.lists[window].selection;
    }
    case CB_SETITEMHEIGHT: return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

namespace window_internal {

void RegisterBuiltInClasses()
{
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.classes.emplace("ComboBox", WNDCLASS{CS_DBLCLKS, ComboProcedure, LoadCursor(IDC_ARROW), "ComboBox"});
}

} // namespace window_internal

} // namespace platform
