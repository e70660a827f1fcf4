// Shared by the display-area tests: a headless desktop of three monitors (96, 144 and 192
// DPI, side by side), a host window on the one of the DPI asked for holding a display area
// at (0, 0), and images that live as long as the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "imageview/image_display_area.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "platform/window/window_buffer.h"
#include "view_fixture.h"

namespace viewtest {

class DisplayAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        std::vector<platform::MonitorDescription> monitors;
        const unsigned dpis[3] = {96, 144, 192};
        for (int i = 0; i < 3; ++i) {
            const RECT r{i * 3000, 0, i * 3000 + 3000, 2000};
            monitors.push_back({std::string("M").append(std::to_string(dpis[i])), r, r, i == 0, dpis[i], ""});
        }
        platform::SetMonitors(monitors);
    }
    void TearDown() override
    {
        area.reset();
        if (host.m_hWnd)
            host.DestroyWindow();
        Pump();
        platform::ReleaseCapture();
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }

    // A host of the area's size on the monitor of the DPI, and the area over its client.
    void MakeArea(int width, int height, unsigned dpi = 96)
    {
        const int left = dpi == 96 ? 10 : dpi == 144 ? 3010 : 6010;
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {left, 10, left + width, 10 + height}, "host", 0, 0));
        area = std::make_unique<CVCTRL::CImageDisplayArea>();
        ASSERT_TRUE(area->Create({0, 0, width, height}, host.m_hWnd, 5));
        area->m_afterView.m_notifyNavigators = 1;
        Pump();
        ASSERT_EQ(area->clientSize.cx, width);
        ASSERT_EQ(area->clientSize.cy, height);
    }
    void Paint()
    {
        CVCTRL::RedrawWnd(host.m_hWnd, true, nullptr, false);
        CVCTRL::InvalidateTree(host.m_hWnd);
        platform::UpdateWindow(host.m_hWnd);
        Pump();
    }
    // The top-level window's pixel as 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t bgra = 0;
        EXPECT_TRUE(platform::ReadBackBufferPixel(host.m_hWnd, x, y, bgra)) << x << "," << y;
        return bgra & 0xFFFFFF;
    }
    static std::uint32_t Rgb(const CVCTRL::ColorF& c)
    {
        const auto level = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        return level(c.r) << 16 | level(c.g) << 8 | level(c.b);
    }
    // The window's rectangle in the host's client coordinates: x, y, width, height.
    std::array<int, 4> Placement(const platform::appkit::CWnd& window)
    {
        RECT r{};
        platform::GetWindowRect(window.m_hWnd, r);
        POINT p{r.left, r.top};
        platform::ScreenToClient(host.m_hWnd, p);
        return {p.x, p.y, r.right - r.left, r.bottom - r.top};
    }
    CImageDataInfo* Image(int width, int height, int seed = 0, int bytes = 1)
    {
        images.push_back(MakeImage(width, height, seed, bytes));
        return images.back().get();
    }
    // A mask of the image's size, opaque on the left half and clear on the right.
    CImageDataInfo* Mask(int width, int height)
    {
        auto mask = std::make_unique<CImageDataInfo>();
        EXPECT_TRUE(mask->New(width, height, 1, 1));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask->GetPixelPtr(x, y)[0] = x < width / 2 ? 255 : 0;
        images.push_back(std::move(mask));
        return images.back().get();
    }

    std::vector<std::unique_ptr<CImageDataInfo>> images;
    HostWnd host;
    std::unique_ptr<CVCTRL::CImageDisplayArea> area;
};

} // namespace viewtest
