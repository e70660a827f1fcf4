#include "uiframework/display_context.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/color/builtin_profiles.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;

LRESULT PlainProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return platform::DefWindowProc(w, m, wp, lp); }

class DisplayContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RegisterClass(platform::WNDCLASS{0, PlainProcedure, 0, "DcTest"});
        // A wide-gamut display beside a plain primary one.
        profilePath = (temp / "wide.icc").string();
        const auto& bytes = platform::BuiltinProfileBytes(1);
        std::ofstream(profilePath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override
    {
        for (HWND w : made)
            platform::DestroyWindow(w);
    }
    HWND Window(RECT r)
    {
        HWND w = platform::CreateWindowEx(0, "DcTest", "", WS_VISIBLE, r.left, r.top, r.right - r.left,
                                          r.bottom - r.top, 0, 0);
        made.push_back(w);
        return w;
    }
    testsupport::TempDir temp;
    std::string profilePath;
    std::vector<HWND> made;
};

TEST_F(DisplayContext, MonitorRecordsCarryProfileDpiAndConvertedColours)
{
    platform::SetMonitors({{"PLAIN", {0, 0, 800, 600}, {0, 0, 800, 560}, true, 96, {}},
                           {"WIDE", {800, 0, 1600, 600}, {800, 40, 1600, 600}, false, 120, profilePath}});
    const HMONITOR wideMonitor = platform::MonitorFromPoint({900, 10}, MONITOR_DEFAULTTONULL);
    const MONITOR_PROFILE* wide = GetMonitorProfile(wideMonitor, false);
    EXPECT_EQ(wide, GetMonitorProfile(wideMonitor, false));
    EXPECT_EQ(wide->deviceName, "WIDE");
    EXPECT_EQ(wide->workRect, (RECT{800, 40, 1600, 600}));
    EXPECT_EQ(wide->primary, 0);
    EXPECT_EQ(wide->iccPath, profilePath);
    EXPECT_STREQ(wide->colorProfile.GetDescription(), "Adobe RGB (1998)");
    EXPECT_TRUE(static_cast<bool>(wide->colorContext));
    EXPECT_EQ(wide->dpiX, 120u);
    EXPECT_NE(wide->colors.transform, nullptr);
    EXPECT_NE(wide->renderingParams, nullptr);

    const MONITOR_PROFILE* plain = GetMonitorProfile(0, false);
    EXPECT_EQ(plain->deviceName, "PLAIN");
    EXPECT_EQ(plain->primary, 1);
    EXPECT_EQ(plain->iccPath, "<sRGB>");
    EXPECT_EQ(plain->colors.transform, nullptr);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(ToCOLORREF(plain->colors.first[i]), ToCOLORREF(GetDefaultColorScheme().first[i]));

    const MONITOR_PROFILE* pseudo = GetMonitorProfile(0xDEAD, false);
    EXPECT_EQ(pseudo->deviceName, "<PSEUDO>");
    EXPECT_EQ(pseudo->dpiX, 96u);
    EXPECT_EQ(pseudo->iccPath, "<sRGB>");
    EXPECT_EQ(pseudo->renderingParams, nullptr);

    unsigned x = 0, y = 0;
    EXPECT_EQ(GetMonitorDpi(wideMonitor, nullptr, &y), E_INVALIDARG);
    EXPECT_EQ(GetMonitorDpi(0xDEAD, &x, &y), S_OK); // the desktop's DPI
    EXPECT_EQ(x, 96u);
}

TEST_F(DisplayContext, AContextIsPlacedOnceAndThenFollowsItsWindow)
{
    platform::SetMonitors({{"LOW", {0, 0, 800, 600}, {0, 0, 800, 600}, true, 96, {}},
                           {"HIGH", {800, 0, 1600, 600}, {800, 0, 1600, 600}, false, 144, {}}});
    DISPLAY_CONTEXT context;
    EXPECT_EQ(context.monitor, 0u);
    EXPECT_EQ(context.profile, GetMonitorProfile(0, false));
    EXPECT_EQ(context.metrics, GetUIMetrics(96, 96));

    HWND w = Window({900, 10, 1100, 210});
    EXPECT_TRUE(UpdateDisplayContext(context, w));
    EXPECT_EQ(context.profile->deviceName, "HIGH");
    EXPECT_EQ(context.dpiX, 144u);
    EXPECT_EQ(context.metrics, GetUIMetrics(144, 144));
    EXPECT_FALSE(UpdateDisplayContext(context, w));

    // Another monitor: the record changes at once, the DPI waits for its own message.
    platform::SetWindowPos(w, 0, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(UpdateDisplayContext(context, w));
    EXPECT_EQ(context.profile->deviceName, "LOW");
    EXPECT_EQ(context.dpiX, 144u);

    // Maximised on the other monitor, it keeps its last normal rectangle and monitor.
    platform::ShowWindow(w, SW_MAXIMIZE);
    EXPECT_FALSE(UpdateDisplayContext(context, w));
    EXPECT_EQ(context.zoomed, 1);
    EXPECT_EQ(context.windowRect, (RECT{10, 10, 210, 210}));

    // Two windows on one monitor share its record; a refresh by one shows in the other.
    DISPLAY_CONTEXT other;
    UpdateDisplayContext(other, Window({20, 20, 60, 60}));
    EXPECT_EQ(other.profile, context.profile);
    EXPECT_EQ(GetMonitorProfile(context.monitor, true), other.profile);

    RECT r{-3, 2, 7, 10};
    ScaleRect(r, 144, 96);
    EXPECT_EQ(r, (RECT{-5, 2, 11, 10}));
}

} // namespace
