// Small helpers the panels share: where a child window sits in its parent, point tests and
// scheme entries by index.
#pragma once

#include <cstddef>

#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "platform/window/window.h"
#include "uiframework/color_scheme.h"

namespace CVCTRL {

// The window's rectangle in its parent's client coordinates (screen coordinates without one).
inline RECT RectInParent(HWND window)
{
    RECT r{};
    platform::GetWindowRect(window, r);
    if (HWND parent = platform::GetParent(window)) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        platform::ScreenToClient(parent, a);
        platform::ScreenToClient(parent, b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    return r;
}

inline bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Scheme entry `index`; opaque black for an index the scheme does not have.
inline ColorF SchemeColor(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

} // namespace CVCTRL
