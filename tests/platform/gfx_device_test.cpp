#include <gtest/gtest.h>

#include "platform/gfx/factory.h"

namespace {

using namespace platform::gfx;

const std::int32_t kBothLevels[] = {kFeatureLevel11_1, kFeatureLevel11_0};

struct HardwareScope {
    explicit HardwareScope(const SimulatedHardware& hardware) { SimulateHardwareForTesting(&hardware); }
    ~HardwareScope() { SimulateHardwareForTesting(nullptr); }
};

TEST(GfxDevice, SoftwareDeviceHasLevel11_1AndSystemMemory)
{
    std::shared_ptr<Device> device;
    std::int32_t level = 0;
    std::shared_ptr<ImmediateContext> context;
    ASSERT_EQ(CreateDevice(DriverType::Software, kBothLevels, device, &level, &context), S_OK);
    EXPECT_EQ(level, kFeatureLevel11_1);
    EXPECT_EQ(device->Type(), DriverType::Software);
    EXPECT_TRUE(context);
    const AdapterDescription& adapter = device->GetAdapter()->Description();
    EXPECT_FALSE(adapter.description.empty());
    EXPECT_EQ(adapter.dedicatedVideoMemory, 0u);
    EXPECT_GT(adapter.sharedSystemMemory, 0u);
    EXPECT_TRUE(device->SupportsFormat(PixelFormat::R32G32B32A32Float));

    const std::int32_t only11_0[] = {kFeatureLevel11_0};
    ASSERT_EQ(CreateDevice(DriverType::Software, only11_0, device, &level, nullptr), S_OK);
    EXPECT_EQ(level, kFeatureLevel11_0);
}

TEST(GfxDevice, HardwareExistsOnlyWhenSimulated)
{
    std::shared_ptr<Device> device;
    EXPECT_EQ(CreateDevice(DriverType::Hardware, kBothLevels, device, nullptr, nullptr), DXGI_ERROR_UNSUPPORTED);
    EXPECT_FALSE(device);

    SimulatedHardware hardware;
    hardware.adapter = {"Simulated card", 64ull << 30, 0, 8ull << 30};
    hardware.highestFeatureLevel = kFeatureLevel11_0;
    hardware.wideFormats = false;
    HardwareScope scope(hardware);
    const std::int32_t only11_1[] = {kFeatureLevel11_1};
    EXPECT_EQ(CreateDevice(DriverType::Hardware, only11_1, device, nullptr, nullptr), DXGI_ERROR_UNSUPPORTED);
    std::int32_t level = 0;
    ASSERT_EQ(CreateDevice(DriverType::Hardware, kBothLevels, device, &level, nullptr), S_OK);
    EXPECT_EQ(level, kFeatureLevel11_0);
    EXPECT_EQ(device->GetAdapter()->Description().dedicatedVideoMemory, 64ull << 30);

    Factory factory;
    std::shared_ptr<DrawingDevice> drawing;
    ASSERT_EQ(factory.CreateDevice(device, drawing), S_OK);
    EXPECT_EQ(drawing->GetMaximumTextureMemory(), DrawingDevice::kDefaultMaximumTextureMemory);
    std::shared_ptr<DrawingContext> context;
    ASSERT_EQ(drawing->CreateDeviceContext(context), S_OK);
    EXPECT_TRUE(context->IsFormatSupported(PixelFormat::B8G8R8A8Unorm));
    EXPECT_FALSE(context->IsFormatSupported(PixelFormat::R16G16B16A16Unorm));
}

TEST(GfxDevice, CreationFailuresCanBeInjected)
{
    std::shared_ptr<Device> device;
    FailDeviceCreationsForTesting(1);
    EXPECT_EQ(CreateDevice(DriverType::Software, kBothLevels, device, nullptr, nullptr), DXGI_ERROR_UNSUPPORTED);
    EXPECT_EQ(CreateDevice(DriverType::Software, kBothLevels, device, nullptr, nullptr), S_OK);
    EXPECT_EQ(CreateDevice(DriverType::Software, {}, device, nullptr, nullptr), E_INVALIDARG);
}

} // namespace
