#include "uiframework/image_button.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/system/clock.h"
#include "platform/window/input.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

// Pictures in flat colours in the test's own folder, and caches of the test's own.
class ImageButtons : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        std::filesystem::create_directories(dir / "icons");
        SetImageCaches(&skins, &icons);
    }
    void TearDown() override
    {
        FrameworkWindowTest::TearDown();
        SetImageCaches(nullptr, nullptr);
        platform::appkit::SetResourceFolderForTesting({});
    }
    void Picture(const std::string& file, std::uint32_t width, std::uint32_t height, std::uint32_t rgb)
    {
        testsupport::WritePhoto(dir / "icons" / (file + ".png"), platform::codecs::Container::Png, width, height,
                                [rgb](std::uint32_t, std::uint32_t, std::uint8_t bgr[3]) {
                                    bgr[0] = rgb & 0xFF;
                                    bgr[1] = (rgb >> 8) & 0xFF;
                                    bgr[2] = (rgb >> 16) & 0xFF;
                                });
        platform::appkit::SetResourceFolderForTesting(dir.path());
    }
    void Open(unsigned dpi = 96)
    {
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, dpi, ""}});
        panel.colorIndex = 22;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "panel", 0, 0));
    }
    std::uint32_t At(int x, int y) { return Pixel(panel.m_hWnd, x, y) & 0xFFFFFF; }
    // The pointer to a point of the panel, as the display reports it.
    void PointerTo(int x, int y)
    {
        POINT screen{x, y};
        platform::ClientToScreen(panel.m_hWnd, screen);
        platform::InputPointer(platform::PointerButton::None, false, screen, time += 50);
        Pump();
    }
    std::int64_t time = 1000;
    static void Send(HWND w, UINT message, int x, int y)
    {
        platform::SendMessage(w, message, 0, MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
    }

    testsupport::TempDir dir;
    CImageCache skins, icons;
    CD2DBaseWnd panel;
};

constexpr std::uint32_t kRed = 0xE01010, kBlue = 0x1010E0, kGreen = 0x10E010;

TEST_F(ImageButtons, APushButtonShowsItsHotPictureUnderThePointerUnlessDisabled)
{
    Picture("icon_btn_open[96]", 20, 20, kRed);
    Picture("icon_btn_open_hot[96]", 20, 20, kBlue);
    Open();
    CImagePushButton button(false);
    ASSERT_TRUE(button.Create("open", {10, 10, 50, 40}, panel.m_hWnd, 3));
    EXPECT_EQ(button.GetWindowText(), "open");
    ASSERT_NE(button.image, nullptr);
    ASSERT_NE(button.hotImage, nullptr);
    Pump();
    EXPECT_EQ(At(30, 25), kRed);
    PointerTo(20, 20);
    EXPECT_TRUE(button.mouseInside);
    EXPECT_EQ(At(30, 25), kBlue);
    platform::EnableWindow(button.m_hWnd, false);
    Pump();
    EXPECT_EQ(button.GetCurrentImage(), button.image);
    button.forceHot = 1;
    EXPECT_EQ(button.GetCurrentImage(), button.hotImage);
    platform::EnableWindow(button.m_hWnd, true);
    button.forceHot = 0;
    PointerTo(100, 80);
    EXPECT_FALSE(button.mouseInside);
    EXPECT_EQ(At(30, 25), kRed);
}

TEST_F(ImageButtons, APressShiftsThePictureOnePixelDownUntilTheRelease)
{
    Picture("icon_btn_save[96]", 20, 10, kGreen);
    Open();
    for (const bool shift : {false, true}) {
        CImagePushButton button(shift);
        ASSERT_TRUE(button.Create("save", {10, 10, 50, 40}, panel.m_hWnd, 3));
        Pump();
        // The picture spans rows 10..19 of the button, 20..29 of the panel.
        EXPECT_EQ(At(30, 20), kGreen);
        EXPECT_NE(At(30, 30), kGreen);
        Send(button.m_hWnd, WM_LBUTTONDOWN, 5, 5);
        Pump();
        EXPECT_EQ(At(30, 20) == kGreen, !shift) << shift;
        EXPECT_EQ(At(30, 30) == kGreen, shift) << shift;
        Send(button.m_hWnd, WM_LBUTTONUP, 5, 5);
        Pump();
        EXPECT_EQ(At(30, 20), kGreen);
        button.DestroyWindow();
    }
}

TEST_F(ImageButtons, TheStepForTheDpiIsDrawnAtItsScaledSizeAndOnlyWithA96Step)
{
    Picture("icon_btn_undo[96]", 10, 10, kRed);
    Picture("icon_btn_undo[192]", 20, 20, kBlue);
    Picture("icon_btn_redo[120]", 12, 12, kRed);
    Picture("icon_btn_redo[144]", 15, 15, kRed);
    Open(192);
    CImagePushButton undo(false), redo(false);
    ASSERT_TRUE(undo.Create("undo", {0, 0, 40, 40}, panel.m_hWnd, 1));
    ASSERT_TRUE(redo.Create("redo", {50, 0, 90, 40}, panel.m_hWnd, 2));
    ASSERT_NE(redo.image, nullptr);
    Pump();
    // 20 × 20 at 192 DPI, centred: columns and rows 10..29.
    EXPECT_EQ(At(10, 10), kBlue);
    EXPECT_EQ(At(29, 29), kBlue);
    EXPECT_NE(At(9, 20), kBlue);
    EXPECT_NE(At(30, 20), kBlue);
    // Without a 96-DPI step there is nothing to scale from: only the background.
    const std::uint32_t background = windowtest::Rgb(panel.GetColorScheme()->entries[22]);
    EXPECT_EQ(At(70, 20), background);
}

std::atomic<std::int64_t> g_now{1000};

TEST_F(ImageButtons, ATooltipSetOnAButtonFollowsItsSizeAndItsLatestText)
{
    const platform::ClockSource old = platform::SetClockForTesting([] { return g_now.load(); });
    Open();
    CImagePushButton button(false);
    ASSERT_TRUE(button.Create("open", {10, 10, 40, 30}, panel.m_hWnd, 3));
    CBaseButton::SetToolTipText(&button, "Open");
    CBaseButton::SetToolTipText(&button, "Open a photo");
    EXPECT_EQ(button.toolTipText, "Open a photo");
    platform::MoveWindow(button.m_hWnd, 10, 10, 120, 20, true);
    Pump();
    // A point the first size did not cover.
    POINT screen{100, 15};
    platform::ClientToScreen(panel.m_hWnd, screen);
    platform::InputPointer(platform::PointerButton::None, false, screen, g_now += 10);
    Pump();
    g_now += 1000;
    Pump();
    EXPECT_EQ(button.toolTip.GetShownText(), "Open a photo");
    platform::SetClockForTesting(old);
}

} // namespace
