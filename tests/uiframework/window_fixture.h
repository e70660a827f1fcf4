// Shared by the framework window tests: the headless display with one or two monitors, a
// clock the test moves, and a window class that counts its paints and layouts.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/appkit/message_loop.h"
#include "platform/system/clock.h"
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

// The clock of the tests that move it themselves: held repaints, timers and double clicks see
// only what a test adds to it. It never goes back, so a test starts where the last one left it.
inline std::atomic<std::int64_t> g_now{1000};

// A framework window test on that clock.
class ClockedWindowTest : public FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        oldClock_ = platform::SetClockForTesting([] { return g_now.load(); });
    }
    void TearDown() override
    {
        FrameworkWindowTest::TearDown();
        platform::SetClockForTesting(oldClock_);
    }
    // Runs the queue, then again once a held repaint may go.
    static void Settle()
    {
        Pump();
        g_now += 1000;
        Pump();
    }

private:
    platform::ClockSource oldClock_ = nullptr;
};

// 0x00RRGGBB of an opaque colour, as the back buffer holds it (alpha dropped).
inline std::uint32_t Rgb(const CVCTRL::ColorF& c)
{
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

} // namespace windowtest
