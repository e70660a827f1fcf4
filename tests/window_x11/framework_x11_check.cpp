// The drawn framework window on an X display: "run <status file>" shows a 200 × 150 window at
// (100, 100) filled with a scheme colour, switches to another scheme colour on a left click
// and ends on the key 'q'; after each paint it writes the colour its back buffer holds.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "platform/window/window_buffer.h"
#include "uiframework/d2d_base_wnd.h"

namespace {

std::ofstream g_status;

void Say(const std::string& line) { g_status << line << std::endl; }

class CheckWnd : public CVCTRL::CD2DBaseWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
            std::uint32_t bgra = 0;
            if (platform::ReadBackBufferPixel(m_hWnd, 50, 50, bgra)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%06x", bgra & 0xFFFFFFu);
                Say(std::string("painted ") + hex);
            }
            return result;
        }
        case WM_LBUTTONDOWN:
            Say("clicked " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
            colorIndex = 2;
            CVCTRL::RedrawWnd(m_hWnd, false, nullptr, true);
            return 0;
        case WM_CHAR:
            if (wParam == 'q')
                DestroyWindow();
            return 0;
        case WM_DESTROY: {
            const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
            platform::PostQuitMessage(0);
            return result;
        }
        default: return CD2DBaseWnd::WindowProc(message, wParam, lParam);
        }
    }
};

int Run(const char* statusPath)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    CheckWnd window;
    window.colorIndex = 0;
    if (!window.CreateWnd(WS_VISIBLE, {100, 100, 300, 250}, "Framework check", 0, 0))
        return 3;
    platform::SetFocus(window.m_hWnd);
    platform::Message m;
    while (platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "run")
        return Run(argv[2]);
    std::cerr << "usage: framework_x11_check run <status file>\n";
    return 1;
}
