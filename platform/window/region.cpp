#include "platform/window/region.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/window/backend.h"
#include "platform/window/window_internal.h"

namespace platform {

struct RegionObject {
    std::vector<RECT> rects; // disjoint, top to bottom
};

namespace {

RECT Box(const std::vector<RECT>& rects)
{
    RECT box{};
    for (const RECT& r : rects)
        box = UnionRect(box, r);
    return box;
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* region = new RegionObject;
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (!IsRectEmpty(r))
        region->rects.push_back(r);
    return region;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    auto* region = new RegionObject;
    const int l = std::min(left, right), r = std::max(left, right);
    const int t = std::min(top, bottom), b = std::max(top, bottom);
    if (r <= l || b <= t)
        return region;
    const double a = std::clamp(std::abs(ellipseWidth), 0, r - l) / 2.0;
    const double c = std::clamp(std::abs(ellipseHeight), 0, b - t) / 2.0;
    if (a < 0.5 || c < 0.5) {
        region->rects.push_back({l, t, r, b});
        return region;
    }
    // Row by row: how far the corner ellipse cuts into the row at its pixel centres.
    const auto inset = [&](int y) {
        const double centre = y + 0.5;
        double dy = 0;
        if (centre < t + c)
            dy = t + c - centre;
        else if (centre > b - c)
            dy = centre - (b - c);
        else
            return 0;
        const double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy / c) * (dy / c)));
        return static_cast<int>(std::lround(a - dx));
    };
    for (int y = t; y < b; ++y) {
        const int cut = std::min(inset(y), (r - l) / 2);
        const RECT row{l + cut, y, r - cut, y + 1};
        if (IsRectEmpty(row))
            continue;
        // Rows of the same span join into one band.
        if (!region->rects.empty()) {
            RECT& last = region->rects.back();
            if (last.left == row.left && last.right == row.right && last.bottom == y) {
                last.bottom = y + 1;
                continue;
            }
        }
        region->rects.push_back(row);
    }
    return region;
}

bool DeleteObject(HRGN region)
{
    if (!region)
        return false;
    delete region;
    return true;
}

bool PtInRegion(HRGN region, int x, int y)
{
    if (!region)
        return false;
    return std::any_of(region->rects.begin(), region->rects.end(),
                       [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

bool GetRgnBox(HRGN region, RECT& box)
{
    box = region ? Box(region->rects) : RECT{};
    return !IsRectEmpty(box);
}

std::vector<RECT> GetRegionRects(HRGN region) { return region ? region->rects : std::vector<RECT>{}; }

bool SetWindowRgn(HWND window, HRGN region, bool redraw)
{
    using namespace window_internal;
    State& s = Windows();
    bool topLevel = false;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        WindowData* w = s.Find(window);
        if (!w)
            return false;
        w->hasRegion = region != nullptr;
        w->region = region ? region->rects : std::vector<RECT>{};
        topLevel = !w->IsChild();
        if (w->IsChild()) {
            // What the old shape hid of the parent shows again.
            if (WindowData* parent = s.Find(w->parent))
                InvalidateLocked(s, *parent, &w->rect, true);
        }
        if (redraw)
            InvalidateTreeLocked(s, *w);
    }
    if (topLevel)
        Backend().TopLevelShape(window);
    return true;
}

bool GetWindowRgnRects(HWND window, std::vector<RECT>& rects)
{
    using namespace window_internal;
    State& s = Windows();
    std::lock_guard<std::mutex> hold(s.mutex);
    WindowData* w = s.Find(window);
    if (!w || !w->hasRegion)
        return false;
    rects = w->region;
    return true;
}

} // namespace platform
