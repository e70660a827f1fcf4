#include "uiframework/display_context.h"

#include <filesystem>
#include <map>

#include "platform/window/gdi.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

void Build(MONITOR_PROFILE& record, HMONITOR monitor)
{
    record.deviceName.clear();
    record.iccPath.clear();
    record.monitorRect = {};
    record.workRect = {};
    record.primary = 0;
    record.colorProfile.Close();
    record.colorContext.Release();
    record.dpiX = 96;
    record.dpiY = 96;
    record.colors = GetDefaultColorScheme();
    record.colors.UpdateGdiColors();
    record.renderingParams.reset();

    platform::MONITORINFOEX info;
    if (!monitor || !platform::GetMonitorInfo(monitor, info)) {
        record.deviceName = "<PSEUDO>";
    } else {
        record.deviceName = info.szDevice;
        record.monitorRect = info.rcMonitor;
        record.workRect = info.rcWork;
        record.primary = (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
        std::string path;
        if (platform::HDC dc = platform::CreateDC("DISPLAY", record.deviceName)) {
            platform::GetICMProfile(dc, path);
            platform::DeleteDC(dc);
        }
        std::error_code error;
        if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
            record.iccPath = path;
            record.colorProfile.OpenFromFile(path.c_str());
            record.colorContext.CreateFromFile(path); // a failure is logged and leaves it empty
        }
        GetMonitorDpi(monitor, &record.dpiX, &record.dpiY);
        platform::gfx::CreateMonitorRenderingParams(monitor, record.renderingParams);
    }
    if (!record.colorProfile.IsValid() || !record.colorContext) {
        record.iccPath = "<sRGB>";
        record.colorProfile.Assign(ImageProcess::ColorProfile::GetStandardProfile(0));
        record.colorContext.CreateFromExifColorSpace(1); // a failure is logged and leaves it empty
    }
    record.colors.ConvertTo(&record.colorProfile);
}

} // namespace

void DISPLAY_CONTEXT::Reset()
{
    windowRect = {};
    zoomed = 0;
    iconic = 0;
    monitor = 0;
    profile = GetMonitorProfile(0, false);
    dpiX = 96;
    dpiY = 96;
    metrics = GetUIMetrics(96, 96);
}

HRESULT GetMonitorDpi(HMONITOR monitor, unsigned* dpiX, unsigned* dpiY)
{
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    if (Succeeded(platform::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, dpiX, dpiY)))
        return S_OK;
    platform::HDC dc = platform::GetDC(0);
    *dpiX = static_cast<unsigned>(platform::GetDeviceCaps(dc, LOGPIXELSX));
    *dpiY = static_cast<unsigned>(platform::GetDeviceCaps(dc, LOGPIXELSY));
    platform::ReleaseDC(0, dc);
    return S_OK;
}

MONITOR_PROFILE* GetMonitorProfile(HMONITOR monitor, bool refresh)
{
    static auto* cache = new std::map<HMONITOR, MONITOR_PROFILE>; // lives until the process ends
    if (!monitor)
        monitor = platform::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    auto [it, added] = cache->try_emplace(monitor);
    if (added || refresh)
        Build(it->second, monitor);
    return &it->second;
}

bool UpdateDisplayContext(DISPLAY_CONTEXT& context, HWND window)
{
    context.zoomed = platform::IsZoomed(window) ? 1 : 0;
    context.iconic = platform::IsIconic(window) ? 1 : 0;
    if (!context.zoomed && !context.iconic)
        platform::GetWindowRect(window, context.windowRect);
    const HMONITOR monitor =
        IsRectEmpty(context.windowRect) ? 0 : platform::MonitorFromRect(context.windowRect, MONITOR_DEFAULTTONEAREST);
    if (monitor == context.monitor)
        return false;
    const bool firstPlacement = context.monitor == 0;
    context.monitor = monitor;
    context.profile = GetMonitorProfile(monitor, true);
    if (firstPlacement) {
        context.dpiX = context.profile->dpiX;
        context.dpiY = context.profile->dpiY;
        context.metrics = GetUIMetrics(context.dpiX, context.dpiY);
    }
    return true;
}

void ScaleRect(RECT& rect, unsigned dpiX, unsigned dpiY)
{
    rect.left = ScaleValue(rect.left, dpiX);
    rect.right = ScaleValue(rect.right, dpiX);
    rect.top = ScaleValue(rect.top, dpiY);
    rect.bottom = ScaleValue(rect.bottom, dpiY);
}

} // namespace CVCTRL
