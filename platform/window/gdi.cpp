#include "platform/window/gdi.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace platform {

struct FontObject {
    LOGFONT font;
    bool stock = false;
};

struct DeviceContext {
    HWND window = 0;
    std::string device; // display device contexts only
    HFONT font = nullptr;
    std::uint32_t textColor = 0x000000;
    std::uint32_t bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    struct Saved {
        HFONT font;
        std::uint32_t textColor, bkColor;
        int bkMode;
    };
    std::vector<Saved> saved;
};

namespace {

// The face every user-interface font of the program asks for.
const char* const kInterfaceFace = "Segoe UI";

} // namespace

HFONT CreateFontIndirect(const LOGFONT& font) { return new FontObject{font, false}; }

bool DeleteObject(HFONT font)
{
    if (!font || font->stock)
        return false;
    delete font;
    return true;
}

bool GetObject(HFONT font, LOGFONT& out)
{
    if (!font)
        return false;
    out = font->font;
    return true;
}

HFONT GetDefaultFont()
{
    static FontObject* font = [] {
        LOGFONT f;
        f.lfHeight = -12;
        f.lfWeight = FW_NORMAL;
        f.lfCharSet = DEFAULT_CHARSET;
        f.lfFaceName = kInterfaceFace;
        return new FontObject{f, true}; // lives until the process ends
    }();
    return font;
}

HDC GetDC(HWND window)
{
    if (window && !IsWindow(window))
        return nullptr;
    auto* dc = new DeviceContext;
    dc->window = window;
    dc->font = GetDefaultFont();
    return dc;
}

int ReleaseDC(HWND /*window*/, HDC dc)
{
    delete dc;
    return dc ? 1 : 0;
}

HDC CreateDC(const std::string& driver, const std::string& device)
{
    if (driver != "DISPLAY")
        return nullptr;
    for (const MonitorDescription& m : GetMonitors()) {
        if (m.name == device) {
            auto* dc = new DeviceContext;
            dc->device = device;
            dc->font = GetDefaultFont();
            return dc;
        }
    }
    return nullptr;
}

bool DeleteDC(HDC dc)
{
    delete dc;
    return dc != nullptr;
}

HFONT SelectObject(HDC dc, HFONT font)
{
    if (!dc || !font)
        return nullptr;
    HFONT old = dc->font;
    dc->font = font;
    return old;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!dc)
        return 0;
    MONITORINFOEX info;
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT dpiX = 96, dpiY = 96;
    GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    GetMonitorInfo(primary, info);
    switch (index) {
    case LOGPIXELSX: return static_cast<int>(dpiX);
    case LOGPIXELSY: return static_cast<int>(dpiY);
    case HORZRES: return info.rcMonitor.right - info.rcMonitor.left;
    case VERTRES: return info.rcMonitor.bottom - info.rcMonitor.top;
    default: return 0;
    }
}

std::uint32_t SetTextColor(HDC dc, std::uint32_t colorref)
{
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->textColor, colorref & 0xFFFFFFu);
}

std::uint32_t GetTextColor(HDC dc) { return dc ? dc->textColor : CLR_INVALID; }

std::uint32_t SetBkColor(HDC dc, std::uint32_t colorref)
{
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->bkColor, colorref & 0xFFFFFFu);
}

std::uint32_t GetBkColor(HDC dc) { return dc ? dc->bkColor : CLR_INVALID; }

int SetBkMode(HDC dc, int mode)
{
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC dc) { return dc ? dc->bkMode : 0; }

HFONT GetCurrentFont(HDC dc) { return dc && dc->font ? dc->font : GetDefaultFont(); }

HWND WindowFromDC(HDC dc) { return dc ? dc->window : 0; }

int SaveDC(HDC dc)
{
    if (!dc)
        return 0;
    dc->saved.push_back({dc->font, dc->textColor, dc->bkColor, dc->bkMode});
    return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC dc, int saved)
{
    if (!dc || dc->saved.empty())
        return false;
    const int depth = static_cast<int>(dc->saved.size());
    const int keep = saved < 0 ? depth + saved : saved - 1; // states left once restored
    if (keep < 0 || keep >= depth)
        return false;
    const DeviceContext::Saved state = dc->saved[static_cast<std::size_t>(keep)];
    dc->saved.resize(static_cast<std::size_t>(keep));
    dc->font = state.font;
    dc->textColor = state.textColor;
    dc->bkColor = state.bkColor;
    dc->bkMode = state.bkMode;
    return true;
}

gfx::TextFormat TextFormatOf(HFONT font)
{
    const LOGFONT& f = (font ? font : GetDefaultFont())->font;
    const float pixels = f.lfHeight < 0 ? float(-f.lfHeight) : f.lfHeight > 0 ? float(f.lfHeight) * 0.8f : 12.0f;
    const std::string face = f.lfFaceName.empty() ? std::string(kInterfaceFace) : f.lfFaceName;
    return gfx::TextFormat(face, f.lfWeight > 0 ? f.lfWeight : FW_NORMAL,
                           f.lfItalic ? gfx::FontStyle::Italic : gfx::FontStyle::Normal, pixels, "");
}

bool GetTextExtentPoint32(HDC dc, const std::string& text, SIZE& size)
{
    size = {};
    if (!dc)
        return false;
    gfx::TextLayout layout(text, TextFormatOf(dc->font), 0.0f, 0.0f);
    layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
    gfx::TextMetrics metrics;
    if (Failed(layout.GetMetrics(metrics)))
        return false;
    size.cx = static_cast<std::int32_t>(std::ceil(metrics.width));
    size.cy = static_cast<std::int32_t>(std::ceil(metrics.height));
    return true;
}

bool GetICMProfile(HDC dc, std::string& path)
{
    path.clear();
    return dc && !dc->device.empty() && GetMonitorProfilePath(dc->device, path);
}

std::uint32_t GetSysColor(int index)
{
    constexpr auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; };
    switch (index) {
    case COLOR_WINDOW: return rgb(255, 255, 255);
    case COLOR_WINDOWTEXT: return rgb(0, 0, 0);
    case COLOR_HIGHLIGHT: return rgb(0, 120, 215);
    case COLOR_BTNFACE: return rgb(240, 240, 240);
    case COLOR_BTNSHADOW: return rgb(160, 160, 160);
    case COLOR_GRAYTEXT: return rgb(109, 109, 109);
    case COLOR_BTNTEXT: return rgb(0, 0, 0);
    default: return 0;
    }
}

} // namespace platform
