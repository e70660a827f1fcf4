#include "platform/window/monitor.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>

#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace platform {

namespace {

struct Monitor {
    HMONITOR handle = 0;
    MonitorDescription description;
};

struct MonitorList {
    std::mutex mutex;
    std::vector<Monitor> monitors; // the primary first
    std::map<std::string, HMONITOR> handles;
    HMONITOR nextHandle = 0x1000;
};

MonitorList& List()
{
    static MonitorList* list = [] {
        auto* l = new MonitorList; // lives until the process ends
        MonitorDescription standard{"DISPLAY1", {0, 0, 1024, 768}, {0, 0, 1024, 768}, true, 96, {}};
        l->handles[standard.name] = l->nextHandle;
        l->monitors.push_back(Monitor{l->nextHandle++, standard});
        return l;
    }();
    return *list;
}

std::int64_t Area(const RECT& r) { return IsRectEmpty(r) ? 0 : std::int64_t(r.right - r.left) * (r.bottom - r.top); }

// Squared distance from the rectangle to the monitor (0 when they touch or overlap).
std::int64_t Distance(const RECT& r, const RECT& m)
{
    const std::int64_t dx = std::max<std::int64_t>({0, m.left - r.right, r.left - m.right});
    const std::int64_t dy = std::max<std::int64_t>({0, m.top - r.bottom, r.top - m.bottom});
    return dx * dx + dy * dy;
}

const Monitor* FindLocked(MonitorList& l, HMONITOR handle)
{
    for (const Monitor& m : l.monitors)
        if (m.handle == handle)
            return &m;
    return nullptr;
}

} // namespace

void SetMonitors(const std::vector<MonitorDescription>& monitors)
{
    std::vector<HWND> topLevels;
    {
        MonitorList& l = List();
        std::lock_guard<std::mutex> hold(l.mutex);
        std::vector<MonitorDescription> list = monitors;
        if (list.empty())
            list.push_back(MonitorDescription{"DISPLAY1", {0, 0, 1024, 768}, {0, 0, 1024, 768}, true, 96, {}});
        auto primary = std::find_if(list.begin(), list.end(), [](const MonitorDescription& m) { return m.primary; });
        if (primary == list.end())
            primary = list.begin();
        std::rotate(list.begin(), primary, primary + 1);
        l.monitors.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            MonitorDescription d = list[i];
            d.primary = i == 0;
            if (d.dpi == 0)
                d.dpi = 96;
            auto [it, added] = l.handles.try_emplace(d.name, l.nextHandle);
            if (added)
                ++l.nextHandle;
            l.monitors.push_back(Monitor{it->second, d});
        }
    }
    {
        window_internal::State& s = window_internal::Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        topLevels = s.topLevels;
    }
    for (HWND window : topLevels)
        window_internal::CheckWindowDpi(window);
}

std::vector<MonitorDescription> GetMonitors()
{
    MonitorList& l = List();
    std::lock_guard<std::mutex> hold(l.mutex);
    std::vector<MonitorDescription> out;
    for (const Monitor& m : l.monitors)
        out.push_back(m.description);
    return out;
}

HMONITOR MonitorFromRect(const RECT& rect, UINT flags)
{
    MonitorList& l = List();
    std::lock_guard<std::mutex> hold(l.mutex);
    HMONITOR best = 0;
    std::int64_t bestArea = 0;
    for (const Monitor& m : l.monitors) {
        RECT overlap;
        IntersectRect(overlap, rect, m.description.rect);
        if (Area(overlap) > bestArea) {
            bestArea = Area(overlap);
            best = m.handle;
        }
    }
    if (best)
        return best;
    // An empty rectangle is a point: the monitor holding it, if any.
    for (const Monitor& m : l.monitors) {
        const RECT& r = m.description.rect;
        if (rect.left >= r.left && rect.left < r.right && rect.top >= r.top && rect.top < r.bottom)
            return m.handle;
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return l.monitors.front().handle;
    if (flags != MONITOR_DEFAULTTONEAREST)
        return 0;
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    for (const Monitor& m : l.monitors) {
        const std::int64_t d = Distance(rect, m.description.rect);
        if (d < nearest) {
            nearest = d;
            best = m.handle;
        }
    }
    return best;
}

HMONITOR MonitorFromPoint(POINT point, UINT flags)
{
    return MonitorFromRect(RECT{point.x, point.y, point.x, point.y}, flags);
}

HMONITOR MonitorFromWindow(HWND window, UINT flags)
{
    RECT rect;
    {
        window_internal::State& s = window_internal::Windows();
        std::lock_guard<std::mutex> hold(s.mutex);
        window_internal::WindowData* w = s.Find(window);
        if (!w)
            return flags == MONITOR_DEFAULTTONULL ? 0 : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        window_internal::WindowData* top = s.TopLevelOf(w);
        const RECT own = top->zoomed || top->iconic ? top->restoreRect : top->rect;
        if (w == top) {
            rect = own;
        } else {
            const POINT origin = s.ScreenOrigin(w);
            rect = {origin.x, origin.y, origin.x + w->Width(), origin.y + w->Height()};
        }
    }
    return MonitorFromRect(rect, flags);
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEX& out)
{
    MonitorList& l = List();
    std::lock_guard<std::mutex> hold(l.mutex);
    const Monitor* m = FindLocked(l, monitor);
    if (!m)
        return false;
    out.rcMonitor = m->description.rect;
    out.rcWork = m->description.work;
    out.dwFlags = m->description.primary ? MONITORINFOF_PRIMARY : 0;
    out.szDevice = m->description.name;
    return true;
}

RECT WorkAreaFromPoint(POINT point)
{
    MONITORINFOEX info;
    if (!GetMonitorInfo(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), info))
        return RECT{};
    return info.rcWork;
}

HRESULT GetDpiForMonitor(HMONITOR monitor, int /*type*/, UINT* dpiX, UINT* dpiY)
{
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    MonitorList& l = List();
    std::lock_guard<std::mutex> hold(l.mutex);
    const Monitor* m = FindLocked(l, monitor);
    if (!m)
        return E_INVALIDARG;
    *dpiX = m->description.dpi;
    *dpiY = m->description.dpi;
    return S_OK;
}

bool GetMonitorProfilePath(const std::string& deviceName, std::string& path)
{
    MonitorList& l = List();
    std::lock_guard<std::mutex> hold(l.mutex);
    for (const Monitor& m : l.monitors) {
        if (m.description.name == deviceName) {
            path = m.description.iccPath;
            return !path.empty();
        }
    }
    path.clear();
    return false;
}

} // namespace platform
