// What a framework window is drawn for: its monitor's record (name, rectangles, display
// profile, DPI, converted theme colours, text rendering parameters), kept in a process-wide
// cache, and the per-window display context that follows the window across monitors.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "foundation/wic_wrappers.h"
#include "imageprocess/color_profile.h"
#include "platform/gfx/rendering_params.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"
#include "uiframework/color_scheme.h"
#include "uiframework/ui_metrics.h"

namespace CVCTRL {

struct MONITOR_PROFILE {
    std::string deviceName;
    RECT monitorRect;
    RECT workRect;
    std::int32_t primary = 0;
    std::string iccPath; // "<sRGB>" when the built-in sRGB profile stands in
    ImageProcess::ColorProfile::Profile colorProfile;
    CWICColorContext colorContext;
    unsigned dpiX = 96;
    unsigned dpiY = 96;
    COLOR_SCHEME colors;
    std::shared_ptr<platform::gfx::RenderingParams> renderingParams;
};

struct DISPLAY_CONTEXT {
    RECT windowRect;            // the last normal window rectangle (screen coordinates)
    std::int32_t zoomed = 0;
    std::int32_t iconic = 0;
    HMONITOR monitor = 0;       // nearest to windowRect; 0 while it is empty
    MONITOR_PROFILE* profile = nullptr;
    unsigned dpiX = 96;
    unsigned dpiY = 96;
    UI_METRICS* metrics = nullptr;

    // A fresh context: no rectangle and no monitor, the primary monitor's record, 96 DPI.
    DISPLAY_CONTEXT() { Reset(); }
    void Reset();
};

// E_INVALIDARG for a null output. The monitor's effective DPI; for a monitor the system does
// not know, the desktop device context's DPI.
HRESULT GetMonitorDpi(HMONITOR monitor, unsigned* dpiX, unsigned* dpiY);
// The cache record of the monitor (null: the primary monitor), built when new and rebuilt in
// place with refresh. Records keep their address for the life of the process.
MONITOR_PROFILE* GetMonitorProfile(HMONITOR monitor, bool refresh);
// Follows the window to its monitor; true when the monitor changed. The DPI is taken from
// the monitor only at the first placement; later it changes through WM_DPICHANGED.
bool UpdateDisplayContext(DISPLAY_CONTEXT& context, HWND window);
// Scales a 96-DPI rectangle in place: left and right with dpiX, top and bottom with dpiY.
void ScaleRect(RECT& rect, unsigned dpiX, unsigned dpiY);

} // namespace CVCTRL
