#include "uiframework/work_area.h"

#include <algorithm>

#include "platform/window/monitor.h"

namespace CVCTRL {

void LimitTrackSizesToWorkArea(HWND window, platform::MINMAXINFO& info)
{
    platform::MONITORINFOEX monitor;
    if (!platform::GetMonitorInfo(platform::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), monitor))
        return;
    const RECT& work = monitor.rcWork;
    const int width = work.right - work.left, height = work.bottom - work.top;
    if (width <= 0 || height <= 0)
        return;
    info.ptMaxTrackSize.x = std::min<int>(info.ptMaxTrackSize.x, width);
    info.ptMaxTrackSize.y = std::min<int>(info.ptMaxTrackSize.y, height);
    info.ptMinTrackSize.x = std::min<int>(info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
    info.ptMinTrackSize.y = std::min<int>(info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
}

} // namespace CVCTRL
