// The drawn framework window on an X display: "run <status file>" shows a 200 × 150 window at
// (100, 100) filled with a scheme colour, switches to another scheme colour on a left click
// and ends on the key 'q'; after each paint it writes the colour its back buffer holds.
#include <cstdio>
#include <string>

#include "platform/window/window.h"
#include "platform/window/window_buffer.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/d2d_base_wnd.h"

namespace {

using x11check::Say;

class CheckWnd : public x11check::EndsOnQ<CVCTRL::CD2DBaseWnd> {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            const LRESULT result = EndsOnQ::WindowProc(message, wParam, lParam);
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
        default: return EndsOnQ::WindowProc(message, wParam, lParam);
        }
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CheckWnd window;
    window.colorIndex = 0;
    if (!window.CreateWnd(WS_VISIBLE, {100, 100, 300, 250}, "Framework check", 0, 0))
        return 3;
    platform::SetFocus(window.m_hWnd);
    x11check::RunMessageLoop();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
