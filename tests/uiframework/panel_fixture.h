// Shared by the panel tests: a headless display with a test clock (timers fire as the clock
// moves), and a host window that keeps what its children send it.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/system/clock.h"
#include "platform/window/input.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/fixed_height_panel.h"
#include "uiframework/sub_panel.h"

namespace paneltest {

using windowtest::g_now;

struct Scroll {
    UINT message;
    int code;
    int position;
    friend bool operator==(const Scroll&, const Scroll&) = default;
};

struct Notice {
    std::uintptr_t id;
    UINT code;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// A framework window that records scroll messages, commands, notifications and close requests.
class Host : public CVCTRL::CD2DBaseWnd {
public:
    std::vector<Scroll> scrolls;
    std::vector<std::uintptr_t> commands;
    std::vector<Notice> notices;
    std::vector<std::uintptr_t> closeRequests;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_VSCROLL:
        case WM_HSCROLL: scrolls.push_back({message, LOWORD(wParam), HIWORD(wParam)}); return 0;
        case WM_COMMAND: commands.push_back(LOWORD(wParam)); return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            notices.push_back({header->idFrom, header->code});
            break;
        }
        case CVCTRL::kMsgCloseRequest: closeRequests.push_back(wParam); return 1;
        default: break;
        }
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

// A sub-panel as high as the test says (at 96 DPI, scaled).
class SizedSubPanel : public CVCTRL::CSubPanel {
public:
    explicit SizedSubPanel(int height = 100) : height96(height) {}
    int GetHeight(const CVCTRL::UI_METRICS* metrics) override { return metrics->ScaleY(height96); }
    // Takes a new height as a derived panel does when its content changes.
    void Grow(int by)
    {
        height96 += by;
        Close();
    }
    int height96;
};

// A fixed-height panel as high as the test says (at 96 DPI, scaled).
class SizedPanel : public CVCTRL::CFixedHeightPanel {
public:
    explicit SizedPanel(int height = 50) : height96(height) {}
    int GetHeight(const CVCTRL::UI_METRICS* metrics) override { return metrics->ScaleY(height96); }
    void Grow(int by)
    {
        height96 += by;
        RECT r{};
        platform::GetClientRect(m_hWnd, r);
        platform::SetWindowPos(m_hWnd, 0, 0, 0, r.right, GetHeight(GetMetrics()), SWP_NOMOVE | SWP_NOZORDER);
    }
    int height96;
};

class PanelTest : public windowtest::ClockedWindowTest {
protected:
    // A host of the size on a monitor of the DPI. The primary monitor stays at 96 DPI (the
    // metrics records measure their probes there), another one takes a higher DPI.
    void Open(Host& host, unsigned dpi = 96, int width = 400, int height = 600)
    {
        platform::MonitorDescription primary{"ONE", {0, 0, 1600, 1200}, {0, 0, 1600, 1170}, true, 96, ""};
        platform::MonitorDescription second{"TWO", {1600, 0, 3200, 1200}, {1600, 0, 3200, 1170}, false, dpi, ""};
        if (dpi == 96)
            platform::SetMonitors({primary});
        else
            platform::SetMonitors({primary, second});
        const int left = dpi == 96 ? 10 : 1610;
        host.colorIndex = 22;
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {left, 10, left + width, 10 + height}, "host", 0, 0));
        Pump();
    }
    static void Advance(std::int64_t milliseconds)
    {
        g_now += milliseconds;
        Pump();
    }
    // Pointer input at a point of the window's client area, as the display hands it in.
    static POINT Screen(HWND window, POINT client)
    {
        platform::ClientToScreen(window, client);
        return client;
    }
    static void Move(HWND window, POINT client)
    {
        platform::InputPointer(platform::PointerButton::None, false, Screen(window, client), g_now);
        Pump();
    }
    static void Press(HWND window, POINT client)
    {
        Move(window, client);
        platform::InputPointer(platform::PointerButton::Left, true, Screen(window, client), g_now);
        Pump();
    }
    static void Release(HWND window, POINT client)
    {
        platform::InputPointer(platform::PointerButton::Left, false, Screen(window, client), g_now);
        Pump();
        g_now += 1000; // the next press is never a double click
    }
    static void Click(HWND window, POINT client)
    {
        Press(window, client);
        Release(window, client);
    }
    // 0x00RRGGBB of the back buffer's pixel at a client point of the top-level window.
    static std::uint32_t Color(HWND top, int x, int y) { return Pixel(top, x, y) & 0xFFFFFFu; }
    static RECT Placed(HWND window)
    {
        RECT r{};
        platform::GetWindowRect(window, r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        platform::ScreenToClient(platform::GetParent(window), a);
        platform::ScreenToClient(platform::GetParent(window), b);
        return {a.x, a.y, b.x, b.y};
    }
};

} // namespace paneltest
