#include <thread>

#include <gtest/gtest.h>

#include "imageprocess/d2d_device.h"
#include "imageprocess/library_startup.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageProcess;
using D2D::DeviceInfo;

constexpr std::uint64_t GiB = 1ull << 30;

class D2DDevices : public testing::Test {
protected:
    void SetUp() override { Release(); }
    void TearDown() override
    {
        platform::gfx::SimulateHardwareForTesting(nullptr);
        Release();
    }
    // Starts the library with this configuration and forgets the probe's device set, so that
    // the test's first GetDeviceInfo makes one.
    void Configure(std::int32_t hwAccl, std::int32_t vramUsage)
    {
        configs.hwAccl = hwAccl;
        configs.vramUsage = vramUsage;
        ASSERT_EQ(Initialize(&configs), S_OK);
        life_lock hold(D2D::GetThreadDeviceMapLock());
        D2D::GetThreadDeviceMap().clear();
    }
    void Simulate(std::uint64_t dedicated, bool wideFormats)
    {
        platform::gfx::SimulatedHardware hardware;
        hardware.adapter = {"Simulated card", dedicated, 0, 4 * GiB};
        hardware.wideFormats = wideFormats;
        platform::gfx::SimulateHardwareForTesting(&hardware);
    }
    IPConfigs configs;
};

TEST_F(D2DDevices, HardwareOffMakesOnlySoftwareDevices)
{
    Configure(0, 1);
    testsupport::DebugCapture log;
    DeviceInfo info;
    ASSERT_EQ(D2D::GetDeviceInfo(info), S_OK);
    EXPECT_EQ(info.warp, 1);
    EXPECT_EQ(info.featureLevel, 0xB100);
    EXPECT_TRUE(info.device && info.context && info.dxgiDevice && info.adapter && info.d2dDevice);
    EXPECT_TRUE(log.contains("[ImageProcess::D2D::CreateD3DDevice] Use WARP device, FL=0xB100"));
    EXPECT_FALSE(log.contains("Hardware acceleration not possible"));
    EXPECT_FALSE(log.contains("not supported"));
    EXPECT_TRUE(log.contains("MaxmumTextureMemory = "));
}

TEST_F(D2DDevices, AThreadKeepsItsSetUntilItIsReleased)
{
    Configure(1, 1);
    DeviceInfo first, second;
    ASSERT_EQ(D2D::GetDeviceInfo(first), S_OK);
    ASSERT_EQ(D2D::GetDeviceInfo(second), S_OK);
    EXPECT_EQ(first.device, second.device);
    EXPECT_EQ(first.d2dDevice, second.d2dDevice);
    EXPECT_EQ(first.serial, second.serial);

    DeviceInfo other;
    std::thread([&] { D2D::GetDeviceInfo(other); }).join();
    EXPECT_NE(other.device, first.device);
    EXPECT_NE(other.serial, first.serial);

    // A stale record (another serial) leaves the thread's set alone and only clears itself.
    DeviceInfo stale = first;
    stale.serial = first.serial + 1000;
    stale.Release();
    EXPECT_FALSE(stale.device);
    EXPECT_EQ(stale.featureLevel, D2D::kNoFeatureLevel);
    DeviceInfo again;
    ASSERT_EQ(D2D::GetDeviceInfo(again), S_OK);
    EXPECT_EQ(again.device, first.device);

    first.Release(); // device lost: the next call makes a new set
    DeviceInfo fresh;
    ASSERT_EQ(D2D::GetDeviceInfo(fresh), S_OK);
    EXPECT_NE(fresh.device, second.device);
    EXPECT_GT(fresh.serial, second.serial);
}

TEST_F(D2DDevices, TextureBudgetFollowsMemoryUseAndStopsAt2GiB)
{
    struct Case {
        std::int32_t vramUsage;
        std::uint64_t dedicated;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {2, 64 * GiB, 2 * GiB},  // half of 64 GiB, capped
        {7, 8 * GiB, 1 * GiB},   // unknown use counts as low: an eighth
        {0, 8 * GiB, 1 * GiB},
        {1, 2 * GiB, 512ull << 20},
        {1, 256ull << 20, 128ull << 20}, // a budget below the device's own leaves it
    };
    for (const Case& c : cases) {
        Configure(1, c.vramUsage);
        Simulate(c.dedicated, true);
        testsupport::DebugCapture log;
        DeviceInfo info;
        ASSERT_EQ(D2D::GetDeviceInfo(info), S_OK);
        EXPECT_EQ(info.warp, 0);
        EXPECT_TRUE(log.contains("Use hardware device, FL=0xB100"));
        EXPECT_EQ(info.d2dDevice->GetMaximumTextureMemory(), c.expected) << c.vramUsage << " " << c.dedicated;
        platform::gfx::SimulateHardwareForTesting(nullptr);
    }
}

TEST_F(D2DDevices, CardWithoutWideFormatsFallsBackToSoftware)
{
    Configure(1, 1);
    Simulate(4 * GiB, false);
    testsupport::DebugCapture log;
    DeviceInfo info;
    ASSERT_EQ(D2D::GetDeviceInfo(info), S_OK);
    EXPECT_EQ(info.warp, 1);
    EXPECT_TRUE(log.contains("Error: 0x88990009. Source: DXGI_FORMAT_R16G16B16A16_UNORM not supported"));
    EXPECT_TRUE(log.contains("Use WARP device"));
}

TEST_F(D2DDevices, NoDeviceAtAllLeavesTheRecordEmpty)
{
    Configure(1, 1);
    testsupport::DebugCapture log;
    platform::gfx::FailDeviceCreationsForTesting(4);
    DeviceInfo info;
    EXPECT_EQ(D2D::GetDeviceInfo(info), DXGI_ERROR_UNSUPPORTED);
    EXPECT_FALSE(info.device);
    EXPECT_EQ(info.featureLevel, D2D::kNoFeatureLevel);
    for (const char* step : {"Create D3D11 device(11_1)", "Create D3D11 device(11_0)",
                             "Create WARP D3D11 device(11_1)", "Create WARP D3D11 device(11_0)",
                             "Create CreateD3DDevice"})
        EXPECT_TRUE(log.contains(step)) << step;
    EXPECT_EQ(D2D::GetDeviceInfo(info), S_OK); // the next call tries again
}

} // namespace
