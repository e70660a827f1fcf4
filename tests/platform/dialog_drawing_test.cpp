// What dialogs draw with: text drawing and measuring with tabs and lines, the bicubic
// picture drawing, the desktop's sizes, stock pictures and event sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/control_paint.h"
#include "platform/window/gdi.h"
#include "platform/window/gdi_text.h"
#include "platform/window/gdiplus.h"
#include "platform/window/icons.h"
#include "platform/window/monitor.h"
#include "platform/window/sound.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window.h"
#include "platform/window/window_buffer.h"

namespace {

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(window, message, wParam, lParam);
}

class DialogDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        platform::WNDCLASS cls;
        cls.procedure = &PlainProcedure;
        cls.className = "DrawingTestWnd";
        platform::RegisterClass(cls);
    }
    void TearDown() override
    {
        if (window_)
            platform::DestroyWindow(window_);
        platform::SetIconThemeFoldersForTesting({});
    }
    HWND Window(int width, int height)
    {
        window_ = platform::CreateWindowEx(0, "DrawingTestWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0);
        return window_;
    }
    static std::uint32_t Pixel(HWND window, int x, int y)
    {
        std::uint32_t bgra = 0;
        EXPECT_TRUE(platform::ReadBackBufferPixel(window, x, y, bgra));
        return bgra & 0xFFFFFF;
    }
    HWND window_ = 0;
};

TEST_F(DialogDrawing, DrawTextIsAsHighAsItsLines)
{
    struct Case {
        const char* text;
        std::uint32_t flags;
        int lines;
    };
    const Case cases[] = {
        {"one line", 0, 1},
        {"two\nlines", 0, 2},
        {"two lines ending in a line feed\nsecond\n", 0, 3},
        {"", 0, 1},
        {"carriage\r\nreturns", 0, 2},
        {"one\nline when single", DT_SINGLELINE, 1},
    };
    platform::HDC dc = platform::GetDC(0);
    const int line = platform::ControlPainter::LineHeight(platform::GetCurrentFont(dc));
    ASSERT_GT(line, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RECT rect{10, 20, 10, 20};
        EXPECT_EQ(platform::DrawText(dc, c.text, rect, c.flags | DT_CALCRECT), c.lines * line);
        EXPECT_EQ(rect.bottom - rect.top, c.lines * line);
    }
    platform::ReleaseDC(0, dc);
}

TEST_F(DialogDrawing, TabsExpandToTheDefaultStops)
{
    platform::HDC dc = platform::GetDC(0);
    const platform::HFONT font = platform::GetCurrentFont(dc);
    const int tab = platform::DefaultTabWidth(font);
    const float b = platform::ControlPainter::TextWidth("b", font);
    const std::uint32_t extent = platform::GetTabbedTextExtent(dc, "a\tb", 0, nullptr);
    EXPECT_EQ(static_cast<int>(extent & 0xFFFF), static_cast<int>(std::ceil(tab + b)));
    EXPECT_EQ(static_cast<int>(extent >> 16), platform::ControlPainter::LineHeight(font));
    const int stop = 100;
    EXPECT_EQ(static_cast<int>(platform::GetTabbedTextExtent(dc, "a\tb", 1, &stop) & 0xFFFF),
              static_cast<int>(std::ceil(stop + b)));
    RECT expanded{0, 0, 0, 0}, plain{0, 0, 0, 0};
    platform::DrawText(dc, "a\tb", expanded, DT_CALCRECT | DT_EXPANDTABS);
    platform::DrawText(dc, "a\tb", plain, DT_CALCRECT);
    EXPECT_EQ(expanded.right, static_cast<int>(std::ceil(tab + b)));
    EXPECT_LT(plain.right, expanded.right);
    platform::ReleaseDC(0, dc);
}

TEST_F(DialogDrawing, DrawTextInksInsideItsRectangleOnly)
{
    const HWND window = Window(200, 60);
    platform::HDC dc = platform::GetDC(window);
    ASSERT_TRUE(platform::FillSolidRect(dc, {0, 0, 200, 60}, 0xFFFFFF));
    platform::SetBkMode(dc, TRANSPARENT);
    RECT box{10, 10, 40, 40};
    platform::DrawText(dc, "WWWWWWWWWW", box, DT_NOPREFIX);
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool ink = Pixel(window, x, y) != 0xFFFFFF;
            const bool inside = x >= 10 && x < 40 && y >= 10 && y < 40;
            (inside ? inkInside : inkOutside) += ink ? 1 : 0;
        }
    EXPECT_GT(inkInside, 20);
    EXPECT_EQ(inkOutside, 0);
    platform::ReleaseDC(window, dc);
}

TEST_F(DialogDrawing, BicubicScalingKeepsFlatColoursAndLendsNoColourFromTransparentPixels)
{
    // Left half opaque red, right half fully transparent with a green nobody should see.
    const int w = 8, h = 8;
    std::vector<std::uint8_t> source(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &source[(y * w + x) * 4];
            if (x < w / 2) {
                p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
            } else {
                p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 0;
            }
        }
    for (int size : {3, 5, 13, 32}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> target(size * size * 4);
        platform::gdiplus::ScaleBicubic(source.data(), w, h, w * 4, target.data(), size, size, size * 4);
        for (int i = 0; i < size * size; ++i) {
            const std::uint8_t* p = &target[i * 4];
            if (p[3] > 0) {
                EXPECT_EQ(p[1], 0) << "green leaked into pixel " << i;
                EXPECT_GE(p[2], 250);
            }
        }
        EXPECT_EQ(target[3], 255) << "the far left stays opaque";
        EXPECT_EQ(target[(size - 1) * 4 + 3], 0) << "the far right stays transparent";
    }
}

TEST_F(DialogDrawing, DrawImageBlendsTheScaledBitmapIntoItsRectangle)
{
    const HWND window = Window(40, 40);
    platform::HDC dc = platform::GetDC(window);
    ASSERT_TRUE(platform::FillSolidRect(dc, {0, 0, 40, 40}, 0xFFFFFF));
    // Half-transparent black (straight alpha, memory order BGRA), then opaque blue.
    std::uint8_t grey[8] = {0, 0, 0, 128, 0, 0, 0, 128};
    std::uint8_t blue[4] = {255, 0, 0, 255};
    platform::gdiplus::Bitmap half(2, 1, 8, platform::gdiplus::PixelFormat32bppARGB, grey);
    platform::gdiplus::Bitmap opaque(1, 1, 4, platform::gdiplus::PixelFormat32bppARGB, blue);
    ASSERT_EQ(half.GetLastStatus(), platform::gdiplus::Status::Ok);
    platform::gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(platform::gdiplus::InterpolationMode::HighQualityBicubic);
    ASSERT_EQ(graphics.DrawImage(&half, 10, 10, 20, 10), platform::gdiplus::Status::Ok);
    ASSERT_EQ(graphics.DrawImage(&opaque, 0, 30, 5, 5), platform::gdiplus::Status::Ok);
    for (int x : {10, 20, 29})
        EXPECT_NEAR(static_cast<int>(Pixel(window, x, 15) & 0xFF), 127, 1) << x;
    EXPECT_EQ(Pixel(window, 2, 32), 0x0000FFu) << "blue, as 0x00RRGGBB";
    EXPECT_EQ(Pixel(window, 9, 15), 0xFFFFFFu);
    EXPECT_EQ(Pixel(window, 30, 15), 0xFFFFFFu);
    EXPECT_EQ(Pixel(window, 20, 20), 0xFFFFFFu);
    platform::ReleaseDC(window, dc);
    platform::gdiplus::Bitmap bad(2, 1, 4, platform::gdiplus::PixelFormat32bppARGB, grey);
    EXPECT_EQ(bad.GetLastStatus(), platform::gdiplus::Status::InvalidParameter) << "stride shorter than a row";
}

TEST_F(DialogDrawing, SystemMetricsFollowTheMonitorsAndThePrimaryDpi)
{
    platform::SetMonitors({{"LEFT", {-1280, 100, 0, 1124}, {-1280, 100, 0, 1100}, false, 96, ""},
                           {"MAIN", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, 144, ""}});
    EXPECT_EQ(platform::GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(platform::GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CYVIRTUALSCREEN), 1124);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXICON), 48);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXMENUCHECK), 23);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CMONITORS), 2);
    platform::SetMonitors({});
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXMENUCHECK), 15);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CYVIRTUALSCREEN), 768);
}

TEST_F(DialogDrawing, StockIconsComeFromTheThemeAtTheShellSizeElseDrawnOnes)
{
    const std::filesystem::path system = "/usr/share/icons";
    if (std::filesystem::exists(system / "Adwaita" / "48x48" / "legacy" / "dialog-question.png")) {
        platform::SetIconThemeFoldersForTesting({system.string()});
        platform::SHSTOCKICONINFO info;
        ASSERT_EQ(platform::SHGetStockIconInfo(SIID_HELP, SHGSI_ICON | SHGSI_SHELLICONSIZE, info), S_OK);
        platform::ICONBITS bits;
        ASSERT_TRUE(platform::GetIconBits(info.hIcon, bits));
        EXPECT_EQ(bits.width, 32);
        EXPECT_EQ(bits.height, 32);
        EXPECT_EQ(bits.bitsPerPixel, 32);
        EXPECT_GT(bits.pixels[(16 * 32 + 16) * 4 + 3], 200) << "the picture's middle is opaque";
        EXPECT_EQ(bits.pixels[3], 0) << "its corner is transparent";
        EXPECT_TRUE(platform::DestroyIcon(info.hIcon));
    }
    platform::SetIconThemeFoldersForTesting({::testing::TempDir() + "no-theme-here"});
    platform::SHSTOCKICONINFO missing;
    EXPECT_EQ(platform::SHGetStockIconInfo(SIID_ERROR, SHGSI_ICON, missing), E_FAIL);
    EXPECT_EQ(missing.hIcon, nullptr);
    EXPECT_EQ(platform::SHGetStockIconInfo(12345, SHGSI_ICON, missing), E_INVALIDARG);
    for (int id : {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        SCOPED_TRACE(id);
        platform::HICON icon = platform::LoadIcon(id);
        platform::ICONBITS bits;
        ASSERT_TRUE(platform::GetIconBits(icon, bits));
        EXPECT_EQ(bits.width, 32);
        EXPECT_EQ(bits.pixels[(20 * 32 + 10) * 4 + 3], 255) << "the drawn badge is opaque";
        EXPECT_FALSE(platform::DestroyIcon(icon)) << "system pictures are shared";
    }
    EXPECT_EQ(platform::LoadIcon(1), nullptr);
}

TEST_F(DialogDrawing, EventSoundsGoByTheirFreedesktopNames)
{
    platform::SetSoundOutputForTesting(false);
    platform::TakePlayedSoundsForTesting();
    EXPECT_TRUE(platform::MessageBeep(MB_OK));
    EXPECT_TRUE(platform::MessageBeep(MB_ICONHAND));
    EXPECT_TRUE(platform::MessageBeep(MB_ICONQUESTION));
    EXPECT_TRUE(platform::MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(platform::PlaySound(SND_ALIAS_SYSTEMASTERISK, SND_ALIAS_ID | SND_ASYNC));
    EXPECT_FALSE(platform::PlaySound(SND_ALIAS_SYSTEMASTERISK, SND_ASYNC)) << "only alias ids are known";
    EXPECT_FALSE(platform::PlaySound(0x1234, SND_ALIAS_ID));
    EXPECT_EQ(platform::TakePlayedSoundsForTesting(),
              (std::vector<std::string>{"bell", "dialog-error", "dialog-question", "dialog-warning",
                                        "dialog-information"}));
}

} // namespace
