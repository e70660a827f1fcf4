#include "platform/window/system_metrics.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/window/frame.h"
#include "platform/window/monitor.h"

namespace platform {

namespace {

// Sizes at 96 DPI.
constexpr int kIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kMenuCheck = 15;

int AtSystemDpi(int value, UINT dpi) { return static_cast<int>(std::lround(value * double(dpi) / 96.0)); }

} // namespace

int GetSystemMetrics(int index)
{
    const std::vector<MonitorDescription> monitors = GetMonitors();
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFOEX info;
    GetMonitorInfo(primary, info);
    UINT dpiX = 96, dpiY = 96;
    GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    RECT virtualScreen{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const MonitorDescription& m : monitors) {
        virtualScreen.left = std::min(virtualScreen.left, m.rect.left);
        virtualScreen.top = std::min(virtualScreen.top, m.rect.top);
        virtualScreen.right = std::max(virtualScreen.right, m.rect.right);
        virtualScreen.bottom = std::max(virtualScreen.bottom, m.rect.bottom);
    }
    if (monitors.empty())
        virtualScreen = info.rcMonitor;
    switch (index) {
    case SM_CXSCREEN: return info.rcMonitor.right - info.rcMonitor.left;
    case SM_CYSCREEN: return info.rcMonitor.bottom - info.rcMonitor.top;
    case SM_CYCAPTION: return AtSystemDpi(kDesignedCaption, dpiY);
    case SM_CXICON: return AtSystemDpi(kIcon, dpiX);
    case SM_CYICON: return AtSystemDpi(kIcon, dpiY);
    case SM_CXSMICON: return AtSystemDpi(kSmallIcon, dpiX);
    case SM_CYSMICON: return AtSystemDpi(kSmallIcon, dpiY);
    case SM_CXMENUCHECK: return AtSystemDpi(kMenuCheck, dpiX);
    case SM_CYMENUCHECK: return AtSystemDpi(kMenuCheck, dpiY);
    case SM_XVIRTUALSCREEN: return virtualScreen.left;
    case SM_YVIRTUALSCREEN: return virtualScreen.top;
    case SM_CXVIRTUALSCREEN: return virtualScreen.right - virtualScreen.left;
    case SM_CYVIRTUALSCREEN: return virtualScreen.bottom - virtualScreen.top;
    case SM_CMONITORS: return std::max<int>(1, static_cast<int>(monitors.size()));
    default: return 0;
    }
}

} // namespace platform
