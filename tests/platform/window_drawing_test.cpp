// Drawing into windows (each into its part of the top-level back buffer, clipped to what
// shows of it), monitors, and the device-context start: fonts, text extents, the drop-down
// list's height.
#include "platform/gfx/window_render_target.h"
#include "platform/window/combo_box.h"
#include "platform/window/gdi.h"
#include "platform/window/window_buffer.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;
namespace gfx = platform::gfx;

class WindowDrawing : public WindowTest {};

void Fill(HWND window, gfx::ColorF color)
{
    std::shared_ptr<gfx::WindowRenderTarget> target;
    ASSERT_EQ(gfx::CreateWindowRenderTarget(window, target), S_OK);
    target->BeginDraw();
    target->Clear(color);
    ASSERT_EQ(target->EndDraw(), S_OK);
}

std::uint32_t Pixel(HWND top, int x, int y)
{
    std::uint32_t bgra = 0;
    EXPECT_TRUE(platform::ReadBackBufferPixel(top, x, y, bgra)) << x << "," << y;
    return bgra;
}

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

TEST_F(WindowDrawing, WindowsDrawOnlyWhatShowsOfThem)
{
    HWND top = Top({0, 0, 100, 100});
    HWND under = Child(top, {10, 10, 50, 50});
    HWND over = Child(top, {40, 40, 130, 80}); // reaches past its parent's right edge
    platform::SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    std::shared_ptr<gfx::WindowRenderTarget> target;
    ASSERT_EQ(gfx::CreateWindowRenderTarget(over, target), S_OK);
    EXPECT_EQ(target->GetPixelSize().width, 90u);
    EXPECT_EQ(target->GetPixelSize().height, 40u);
    // Drawn in the worst order: children first, the parent last.
    Fill(over, {0, 0, 1, 1});
    Fill(under, {0, 1, 0, 1});
    Fill(top, {1, 0, 0, 1});
    EXPECT_EQ(Pixel(top, 5, 5), kRed);
    EXPECT_EQ(Pixel(top, 15, 15), kGreen);
    EXPECT_EQ(Pixel(top, 45, 45), kBlue); // the sibling above keeps its overlap
    EXPECT_EQ(Pixel(top, 99, 60), kBlue);
    // A hidden child gives its area back to its parent's drawing.
    platform::ShowWindow(under, SW_HIDE);
    Fill(top, {1, 0, 0, 1});
    EXPECT_EQ(Pixel(top, 15, 15), kRed);
    // A window drawn while hidden changes nothing, and reports no failure.
    Fill(under, {0, 1, 0, 1});
    EXPECT_EQ(Pixel(top, 15, 15), kRed);
    EXPECT_EQ(gfx::CreateWindowRenderTarget(0x7FFFFFFF, target), E_INVALIDARG);
}

TEST_F(WindowDrawing, ResizingKeepsThePixelsThatStillFit)
{
    HWND top = Top({0, 0, 20, 20});
    Fill(top, {0, 0, 1, 1});
    platform::MoveWindow(top, 0, 0, 40, 10, true);
    std::shared_ptr<gfx::WindowRenderTarget> target;
    gfx::CreateWindowRenderTarget(top, target);
    EXPECT_EQ(target->GetPixelSize().width, 40u);
    target->BeginDraw();
    EXPECT_EQ(target->EndDraw(), S_OK);
    EXPECT_EQ(Pixel(top, 19, 9), kBlue);
    EXPECT_EQ(Pixel(top, 20, 0), 0u);
}

TEST_F(WindowDrawing, MonitorsAreFoundByAreaThenByDistance)
{
    platform::SetMonitors({{"SIDE", {-800, 0, 0, 600}, {-800, 0, 0, 560}, false, 120, "/tmp/side.icc"},
                           {"MAIN", {0, 0, 1000, 700}, {0, 0, 1000, 660}, true, 96, {}}});
    const HMONITOR main = platform::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const HMONITOR side = platform::MonitorFromRect({-700, 10, 100, 20}, MONITOR_DEFAULTTONULL);
    platform::MONITORINFOEX info;
    ASSERT_TRUE(platform::GetMonitorInfo(main, info));
    EXPECT_EQ(info.szDevice, "MAIN");
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(info.rcWork, (RECT{0, 0, 1000, 660}));
    ASSERT_TRUE(platform::GetMonitorInfo(side, info));
    EXPECT_EQ(info.szDevice, "SIDE");
    EXPECT_EQ(platform::MonitorFromRect({-5000, 0, -4990, 10}, MONITOR_DEFAULTTONEAREST), side);
    EXPECT_EQ(platform::MonitorFromRect({-5000, 0, -4990, 10}, MONITOR_DEFAULTTONULL), 0u);
    EXPECT_EQ(platform::MonitorFromRect({-5000, 0, -4990, 10}, MONITOR_DEFAULTTOPRIMARY), main);
    UINT x = 0, y = 0;
    EXPECT_EQ(platform::GetDpiForMonitor(side, MDT_EFFECTIVE_DPI, &x, &y), S_OK);
    EXPECT_EQ(x, 120u);
    EXPECT_EQ(y, 120u);
    EXPECT_EQ(platform::GetDpiForMonitor(side, MDT_EFFECTIVE_DPI, nullptr, &y), E_INVALIDARG);
    // The display profile through a display device context.
    std::string path;
    platform::HDC dc = platform::CreateDC("DISPLAY", "SIDE");
    EXPECT_TRUE(platform::GetICMProfile(dc, path));
    EXPECT_EQ(path, "/tmp/side.icc");
    platform::DeleteDC(dc);
    dc = platform::CreateDC("DISPLAY", "MAIN");
    EXPECT_FALSE(platform::GetICMProfile(dc, path));
    platform::DeleteDC(dc);
    // A maximised window keeps the monitor of its last normal rectangle.
    HWND w = Top({-700, 10, -600, 100});
    platform::ShowWindow(w, SW_MAXIMIZE);
    RECT r;
    platform::GetWindowRect(w, r);
    EXPECT_EQ(r, (RECT{-800, 0, 0, 560}));
    EXPECT_EQ(platform::MonitorFromWindow(w, MONITOR_DEFAULTTONULL), side);
    EXPECT_TRUE(platform::IsZoomed(w));
    platform::ShowWindow(w, SW_RESTORE);
    platform::GetWindowRect(w, r);
    EXPECT_EQ(r, (RECT{-700, 10, -600, 100}));
}

TEST_F(WindowDrawing, TextExtentsFollowTheFontAndTheDropDownListFitsItsFont)
{
    platform::SetMonitors({{"MAIN", {0, 0, 1000, 700}, {0, 0, 1000, 660}, true, 144, {}}});
    platform::HDC dc = platform::GetDC(0);
    EXPECT_EQ(platform::GetDeviceCaps(dc, LOGPIXELSY), 144);
    platform::LOGFONT lf;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfFaceName = "Segoe UI";
    lf.lfWeight = FW_NORMAL;
    lf.lfHeight = -12;
    platform::HFONT small = platform::CreateFontIndirect(lf);
    lf.lfHeight = -24;
    platform::HFONT large = platform::CreateFontIndirect(lf);
    SIZE a, b;
    platform::HFONT old = platform::SelectObject(dc, small);
    EXPECT_TRUE(platform::GetTextExtentPoint32(dc, "Pp", a));
    EXPECT_EQ(platform::SelectObject(dc, large), small);
    EXPECT_TRUE(platform::GetTextExtentPoint32(dc, "Pp", b));
    platform::SelectObject(dc, old);
    EXPECT_GT(a.cx, 0);
    EXPECT_GT(b.cy, a.cy + a.cy / 2);
    EXPECT_GT(b.cx, a.cx);

    // The hidden probe of the metrics: its height after WM_SETFONT is the font's line plus
    // the frame, scaled to its top-level window's DPI.
    HWND combo = platform::CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                                          0, 1, 1, platform::GetDesktopWindow(), 0);
    ASSERT_NE(combo, 0u);
    EXPECT_EQ(platform::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("test")), 0);
    platform::SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(small), 0);
    RECT r;
    platform::GetWindowRect(combo, r);
    SIZE line;
    platform::SelectObject(dc, small);
    platform::GetTextExtentPoint32(dc, "Ag", line);
    EXPECT_EQ(r.bottom - r.top, line.cy + 2 * 5); // a frame of 3 at 96 DPI is 5 at 144
    EXPECT_EQ(r.right - r.left, 1);
    platform::DestroyWindow(combo);
    platform::ReleaseDC(0, dc);
    platform::DeleteObject(small);
    platform::DeleteObject(large);
}

} // namespace
