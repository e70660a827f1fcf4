// Shared by the framework window tests: the headless display with one or two monitors, and
// a window class that counts its paints and layouts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window_buffer.h"
#include "uiframework/base_wnd.h"

namespace windowtest {

struct Layout {
    int width, height;
    unsigned dpi;
};

class CountingWnd : public CVCTRL::CBaseWnd {
public:
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override
    {
        layouts.push_back({width, height, metrics->dpiX});
    }
    void DrawBackground(platform::gfx::RenderTarget* dc, int width, int height, const CVCTRL::UI_METRICS* metrics,
                        const CVCTRL::COLOR_SCHEME* scheme) override
    {
        ++paints;
        CBaseWnd::DrawBackground(dc, width, height, metrics, scheme);
    }
    int paints = 0;
    std::vector<Layout> layouts;
};

class FrameworkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
    }
    void TearDown() override { Pump(); }
    static void Pump() { platform::appkit::PumpPendingMessages(); }
    static void TwoMonitors()
    {
        platform::MonitorDescription primary{"PRIMARY", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, 96, ""};
        platform::MonitorDescription hiDpi{"HIDPI", {1024, 0, 2048, 768}, {1024, 0, 2048, 740}, false, 144, ""};
        platform::SetMonitors({primary, hiDpi});
    }
    static std::uint32_t Pixel(HWND top, int x, int y)
    {
        std::uint32_t bgra = 0;
        EXPECT_TRUE(platform::ReadBackBufferPixel(top, x, y, bgra));
        return bgra;
    }
};

// 0x00RRGGBB of an opaque colour, as the back buffer holds it (alpha dropped).
inline std::uint32_t Rgb(const CVCTRL::ColorF& c)
{
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

} // namespace windowtest
