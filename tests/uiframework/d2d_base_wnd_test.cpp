#include "uiframework/d2d_base_wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "imageprocess/d2d_factory.h"
#include "platform/system/clock.h"
#include "platform/system/debug_output.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/framework_message.h"

namespace {

using namespace CVCTRL;

using windowtest::g_now;

class PaintedWnd : public CD2DBaseWnd {
public:
    explicit PaintedWnd(int mode = 0) : CD2DBaseWnd(mode) {}
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        ++fills;
        updates.push_back(update);
        serials.push_back(device.serial);
        CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    }
    int fills = 0;
    std::vector<RECT> updates;
    std::vector<std::uint64_t> serials;
};

class D2DWnd : public windowtest::ClockedWindowTest {
protected:
    void SetUp() override
    {
        ClockedWindowTest::SetUp();
        TakeFrameworkMessages();
    }
    void TearDown() override
    {
        platform::gfx::FailWindowTargetCreationsForTesting(S_OK, 0);
        platform::gfx::FailWindowTargetPassesForTesting(S_OK, 0);
        ClockedWindowTest::TearDown();
    }
    static std::uint32_t Rgb(const COLOR_SCHEME* scheme, int index) { return windowtest::Rgb(scheme->entries[index]); }
};

TEST_F(D2DWnd, APartialUpdateIsClippedToItsRectangle)
{
    PaintedWnd w;
    w.colorIndex = 0;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    Settle();
    ASSERT_EQ(w.fills, 1);
    const COLOR_SCHEME* scheme = w.GetColorScheme();
    EXPECT_EQ(Pixel(w.m_hWnd, 50, 50) & 0xFFFFFF, Rgb(scheme, 0));

    w.colorIndex = 2;
    const RECT part{40, 40, 60, 60};
    RedrawWnd(w.m_hWnd, true, &part, false);
    ASSERT_EQ(w.fills, 2);
    EXPECT_EQ(w.updates.back(), part);
    EXPECT_EQ(Pixel(w.m_hWnd, 50, 50) & 0xFFFFFF, Rgb(scheme, 2));
    EXPECT_EQ(Pixel(w.m_hWnd, 39, 50) & 0xFFFFFF, Rgb(scheme, 0));
    EXPECT_EQ(Pixel(w.m_hWnd, 60, 50) & 0xFFFFFF, Rgb(scheme, 0));
}

TEST_F(D2DWnd, AResizedWindowIsRedrawnWhole)
{
    PaintedWnd w;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    Settle();
    platform::MoveWindow(w.m_hWnd, 10, 10, 300, 120, false);
    platform::ValidateRect(w.m_hWnd, nullptr);
    const RECT strip{290, 0, 300, 120};
    RedrawWnd(w.m_hWnd, true, &strip, false);
    EXPECT_EQ(w.updates.back(), (RECT{0, 0, 300, 120}));
}

TEST_F(D2DWnd, ADeviceResetAtTheEndOfAPassGivesOneMorePaintOnNewResources)
{
    PaintedWnd w;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    Settle();
    const int before = w.fills;
    platform::gfx::FailWindowTargetPassesForTesting(DXGI_ERROR_DEVICE_RESET, 1);
    RedrawWnd(w.m_hWnd, false, nullptr, false);
    Settle();
    ASSERT_EQ(w.fills, before + 2);
    EXPECT_NE(w.serials[before], w.serials[before + 1]); // a new device set
    EXPECT_FALSE(platform::GetUpdateRect(w.m_hWnd, nullptr, false));
    Settle();
    EXPECT_EQ(w.fills, before + 2);
}

TEST_F(D2DWnd, TargetErrorsRecreateTheTargetAndOtherErrorsLeaveTheWindowInvalid)
{
    for (HRESULT code : {D2DERR_RECREATE_TARGET, D2DERR_DISPLAY_STATE_INVALID}) {
        PaintedWnd w;
        ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
        Settle();
        const std::uint64_t serial = w.device.serial;
        platform::gfx::FailWindowTargetPassesForTesting(code, 1);
        RedrawWnd(w.m_hWnd, false, nullptr, false);
        Settle();
        EXPECT_EQ(w.fills, 3);
        EXPECT_EQ(w.device.serial, serial); // the thread's devices are kept
    }
    PaintedWnd w;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    Settle();
    platform::gfx::FailWindowTargetPassesForTesting(E_FAIL, 1);
    RedrawWnd(w.m_hWnd, false, nullptr, false);
    Pump();
    EXPECT_TRUE(platform::GetUpdateRect(w.m_hWnd, nullptr, false));
    EXPECT_TRUE(w.deviceContext != nullptr);
}

TEST_F(D2DWnd, ResourcesThatCannotBeMadeFailCreationWithTheMessage)
{
    platform::gfx::FailWindowTargetCreationsForTesting(E_OUTOFMEMORY, 1);
    PaintedWnd w;
    EXPECT_FALSE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    const std::vector<FrameworkMessage> shown = TakeFrameworkMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, MB_ICONHAND);
    EXPECT_EQ(shown[0].text, std::string("IDS_MSG_UNKNOWN_ERROR:(CD2DRenderTarget)") +
                                 platform::ResultMessage(E_OUTOFMEMORY));

    // Made at the next paint when they cannot be made while painting.
    PaintedWnd later;
    ASSERT_TRUE(later.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    later.DiscardDeviceResources();
    platform::gfx::FailWindowTargetCreationsForTesting(E_OUTOFMEMORY, 1);
    Pump();
    EXPECT_EQ(later.fills, 0);
    EXPECT_TRUE(platform::GetUpdateRect(later.m_hWnd, nullptr, false));
    g_now += 1000;
    Pump();
    EXPECT_EQ(later.fills, 1);
}

TEST_F(D2DWnd, TheSoftwareDeviceIsLogged)
{
    std::mutex mutex;
    std::string lines;
    const platform::DebugSink old = platform::SetDebugSink([&](std::string_view text) {
        std::lock_guard<std::mutex> hold(mutex);
        lines += text;
    });
    PaintedWnd w;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    platform::SetDebugSink(old);
    EXPECT_NE(lines.find("[CVCTRL::CD2DRenderTarget::CreateDeviceResources] Create software render target successfully"),
              std::string::npos);
    EXPECT_EQ(w.software, 1);
}

TEST_F(D2DWnd, VeilsFollowTheEnabledStateOfTheChainBelowTheTopLevel)
{
    PaintedWnd top;
    top.colorIndex = 0;
    top.dimWhenDisabled = 1;
    ASSERT_TRUE(top.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "top", 0, 0));
    PaintedWnd panel;
    panel.colorIndex = 1;
    ASSERT_TRUE(panel.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, "panel", top.m_hWnd, 1));
    PaintedWnd control;
    control.colorIndex = 2;
    control.dimWhenDisabled = 1;
    ASSERT_TRUE(control.CreateWnd(WS_CHILD | WS_VISIBLE, {10, 10, 40, 40}, "control", panel.m_hWnd, 2));
    Settle();
    const COLOR_SCHEME* scheme = top.GetColorScheme();
    const std::uint32_t plain = Rgb(scheme, 2);
    EXPECT_EQ(Pixel(top.m_hWnd, 20, 20) & 0xFFFFFF, plain);
    for (HWND disabled : {control.m_hWnd, panel.m_hWnd}) {
        platform::EnableWindow(disabled, false);
        Settle();
        EXPECT_NE(Pixel(top.m_hWnd, 20, 20) & 0xFFFFFF, plain);
        platform::EnableWindow(disabled, true);
        Settle();
        EXPECT_EQ(Pixel(top.m_hWnd, 20, 20) & 0xFFFFFF, plain);
    }
    platform::EnableWindow(top.m_hWnd, false);
    RedrawWnd(top.m_hWnd, true, nullptr, false);
    EXPECT_EQ(Pixel(top.m_hWnd, 150, 50) & 0xFFFFFF, Rgb(scheme, 0));
}

TEST_F(D2DWnd, ASwapChainKeepsBuffersOfTheSameSizeAndPresentsTheDirtyRectangle)
{
    PaintedWnd w(1);
    w.colorIndex = 0;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    Settle();
    ASSERT_TRUE(w.swapChain != nullptr);
    const COLOR_SCHEME* scheme = w.GetColorScheme();
    EXPECT_EQ(Pixel(w.m_hWnd, 150, 50) & 0xFFFFFF, Rgb(scheme, 0));
    const int generation = w.swapChain->BufferGeneration();
    platform::MoveWindow(w.m_hWnd, 20, 20, 200, 100, true); // same size
    Settle();
    EXPECT_EQ(w.swapChain->BufferGeneration(), generation);

    w.colorIndex = 2;
    const RECT part{0, 0, 10, 10};
    RedrawWnd(w.m_hWnd, true, &part, false);
    EXPECT_EQ(Pixel(w.m_hWnd, 5, 5) & 0xFFFFFF, Rgb(scheme, 2));
    EXPECT_EQ(Pixel(w.m_hWnd, 150, 50) & 0xFFFFFF, Rgb(scheme, 0));

    platform::MoveWindow(w.m_hWnd, 20, 20, 300, 150, true);
    Settle();
    EXPECT_EQ(w.swapChain->BufferGeneration(), generation + 1);
    EXPECT_EQ(w.updates.back(), (RECT{0, 0, 300, 150}));
    EXPECT_EQ(Pixel(w.m_hWnd, 250, 120) & 0xFFFFFF, Rgb(scheme, 2));
}

TEST(D2DDrawScope, RestoresTheDrawingStateAndReportsEndDraw)
{
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    std::shared_ptr<platform::gfx::RenderTarget> target;
    platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->CreateBitmapRenderTarget({pixels.data(), 16, 16, 64}, target), S_OK);
    HRESULT hr = E_FAIL;
    {
        D2D_DRAW_SCOPE scope(target.get(), &hr);
        ASSERT_TRUE(scope.active);
        target->SetTransform(platform::gfx::Matrix3x2F::Translation(3, 4));
        target->PushAxisAlignedClip({0, 0, 4, 4}, platform::gfx::AntialiasMode::Aliased); // never popped
    }
    EXPECT_EQ(hr, D2DERR_WRONG_STATE);
    EXPECT_EQ(target->GetTransform().dx, 0.0f);
    {
        D2D_DRAW_SCOPE scope(target.get(), &hr);
    }
    EXPECT_EQ(hr, S_OK);
}

} // namespace
