// Monitors: the screens of the desktop with their rectangles, work areas, names, DPI and
// display profile. The backend describes them (the X11 screen, or the list a test sets);
// handles stay the same for as long as a monitor of that name exists.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"

namespace platform {

struct MonitorDescription {
    std::string name; // the device name, unique among monitors
    RECT rect;
    RECT work;
    bool primary = false;
    UINT dpi = 96;
    std::string iccPath; // the display profile file; empty when the display has none
};

struct MONITORINFOEX {
    RECT rcMonitor;
    RECT rcWork;
    UINT dwFlags = 0; // MONITORINFOF_PRIMARY
    std::string szDevice;
};

// Replaces the monitor list (the first primary one is the primary monitor; without one the
// first monitor is). Top-level windows that now sit on a monitor of another DPI get
// WM_DPICHANGED. An empty list stands for one 1024 × 768 monitor at 96 DPI.
void SetMonitors(const std::vector<MonitorDescription>& monitors);
std::vector<MonitorDescription> GetMonitors();

// The monitor sharing most area with the rectangle; when none does, the flags decide:
// MONITOR_DEFAULTTONULL gives 0, MONITOR_DEFAULTTOPRIMARY the primary, MONITOR_DEFAULTTONEAREST
// the nearest.
HMONITOR MonitorFromRect(const RECT& rect, UINT flags);
HMONITOR MonitorFromPoint(POINT point, UINT flags);
// By the window's rectangle (its last normal one while it is minimised or maximised).
HMONITOR MonitorFromWindow(HWND window, UINT flags);
bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEX& out);
// The work area (the monitor less the desktop's panels) of the monitor nearest the point:
// where a pop-up placed at the point must stay whole.
RECT WorkAreaFromPoint(POINT point);
// E_INVALIDARG for a null output or an unknown monitor.
HRESULT GetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY);
// The display profile path of the monitor with that device name; false when it has none.
bool GetMonitorProfilePath(const std::string& deviceName, std::string& path);

} // namespace platform
