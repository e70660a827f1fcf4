// The X11 window check: "run <status file>" shows a 200 × 150 window at (100, 100) on the X
// display, painted red, green after a left click, and ends on the key 'q', writing what it
// does to the status file; "pixel <xwd file> <x> <y>" prints the colour of a screen dump's
// pixel as six hex digits; "dpi" prints the DPI of the display's monitor.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/gfx/window_render_target.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

std::ofstream g_status;
platform::gfx::ColorF g_color{1, 0, 0, 1};

void Say(const std::string& line)
{
    g_status << line << std::endl;
}

std::string Hex(const platform::gfx::ColorF& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", unsigned(c.r * 255), unsigned(c.g * 255), unsigned(c.b * 255));
    return text;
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
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    UINT dpiX = 0, dpiY = 0;
    platform::GetDpiForMonitor(platform::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &dpiX,
                               &dpiY);
    Say("dpi " + std::to_string(dpiX));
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
    UINT dpiX = 0, dpiY = 0;
    platform::GetDpiForMonitor(platform::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &dpiX,
                               &dpiY);
    std::printf("%u\n", dpiX);
    return 0;
}

std::uint32_t Big32(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int Pixel(const char* path, int x, int y)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100)
        return 4;
    // The dump's header: 25 big-endian 32-bit fields, then the window name, then the colours.
    const std::uint32_t headerSize = Big32(b, 0), width = Big32(b, 16), height = Big32(b, 20);
    const std::uint32_t byteOrder = Big32(b, 28), bitsPerPixel = Big32(b, 44), bytesPerLine = Big32(b, 48);
    const std::uint32_t redMask = Big32(b, 56), greenMask = Big32(b, 60), blueMask = Big32(b, 64);
    const std::uint32_t colours = Big32(b, 76);
    if (bitsPerPixel != 32 || x < 0 || y < 0 || std::uint32_t(x) >= width || std::uint32_t(y) >= height)
        return 5;
    const std::size_t at = headerSize + std::size_t(colours) * 12 + std::size_t(y) * bytesPerLine + std::size_t(x) * 4;
    if (at + 4 > b.size())
        return 6;
    const std::uint32_t v = byteOrder == 0 ? (b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24)
                                           : Big32(b, at);
    auto channel = [&](std::uint32_t mask) {
        if (!mask)
            return 0u;
        std::uint32_t shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        return (v & mask) >> shift;
    };
    std::printf("%02x%02x%02x\n", channel(redMask), channel(greenMask), channel(blueMask));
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
