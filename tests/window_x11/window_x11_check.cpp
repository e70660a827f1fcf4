// The X11 window check: "run <status file>" shows a 200 × 150 window at (100, 100) on the X
// display, painted red, green after a left click, and ends on the key 'q', writing what it
// does to the status file; "pixel <xwd file> <x> <y>" prints the colour of a screen dump's
// pixel as six hex digits; "dpi" prints the DPI of the display's monitor.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/gfx/window_render_target.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "tests/window_x11/xwd_image.h"

namespace {

using x11check::Hex;
using x11check::Say;

platform::gfx::ColorF g_color{1, 0, 0, 1};

// The effective DPI of the primary monitor.
UINT MonitorDpi()
{
    UINT dpiX = 0, dpiY = 0;
    platform::GetDpiForMonitor(platform::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &dpiX,
                               &dpiY);
    return dpiX;
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        std::shared_ptr<platform::gfx::WindowRenderTarget> target;
        platform::gfx::CreateWindowRenderTarget(window, target);
        target->BeginDraw();
        target->Clear(g_color);
        if (Succeeded(target->EndDraw())) {
            platform::ValidateRect(window, nullptr);
            Say("painted " + Hex(g_color));
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        Say("clicked " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
        g_color = {0, 1, 0, 1};
        platform::InvalidateRect(window, nullptr, false);
        return 0;
    case WM_CHAR:
        if (wParam == 'q')
            platform::DestroyWindow(window);
        return 0;
    case WM_DESTROY: platform::PostQuitMessage(0); return 0;
    default: return platform::DefWindowProc(window, message, wParam, lParam);
    }
}

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    Say("dpi " + std::to_string(MonitorDpi()));
    platform::RegisterClass({CS_DBLCLKS, Procedure, platform::LoadCursor(IDC_ARROW), "X11Check"});
    HWND window = platform::CreateWindowEx(0, "X11Check", "X11 check", WS_VISIBLE, 100, 100, 200, 150, 0, 0);
    if (!window)
        return 3;
    platform::SetFocus(window);
    platform::Message m;
    while (platform::GetMessage(m))
        platform::DispatchMessage(m);
    Say("ended");
    return 0;
}

int PrintDpi()
{
    std::string error;
    if (!platform::UseX11Backend(error))
        return 2;
    std::printf("%u\n", MonitorDpi());
    return 0;
}

int Pixel(const char* path, int x, int y)
{
    xwd::Image screen;
    if (!xwd::Read(path, screen))
        return 4;
    if (x < 0 || y < 0 || std::uint32_t(x) >= screen.width || std::uint32_t(y) >= screen.height)
        return 5;
    std::printf("%06x\n", screen.At(std::uint32_t(x), std::uint32_t(y)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 3)
        return Run(argv[2]);
    if (mode == "dpi")
        return PrintDpi();
    if (mode == "pixel" && argc == 5)
        return Pixel(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
    std::cerr << "usage: window_x11_check run <status file> | dpi | pixel <xwd file> <x> <y>\n";
    return 1;
}
