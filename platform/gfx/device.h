// Graphics devices. The program asks for a graphics device of a feature level and a drawing
// device on top of it, one set per drawing thread. No graphics card is used here: the software
// driver always exists, reports feature levels 11.1 and 11.0, supports every pixel format, and
// takes its memory figures from the machine (shared memory = half the physical memory, no
// dedicated memory). The hardware driver does not exist (DXGI_ERROR_UNSUPPORTED) unless a test
// simulates one. Devices are immutable apart from the drawing device's texture budget.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/result.h"

namespace platform::gfx {

constexpr std::int32_t kFeatureLevel11_0 = 0xB000;
constexpr std::int32_t kFeatureLevel11_1 = 0xB100;

enum class DriverType { Hardware, Software };

// A8Unorm: one byte of alpha per pixel (read as transparent black to opaque black), for masks.
enum class PixelFormat { B8G8R8A8Unorm, R16G16B16A16Unorm, R32G32B32A32Float, R8G8B8A8Unorm, A8Unorm };

struct AdapterDescription {
    std::string description;
    std::uint64_t dedicatedVideoMemory = 0;
    std::uint64_t dedicatedSystemMemory = 0;
    std::uint64_t sharedSystemMemory = 0;
};

class Adapter {
public:
    explicit Adapter(AdapterDescription description) : description_(std::move(description)) {}
    const AdapterDescription& Description() const { return description_; }

private:
    AdapterDescription description_;
};

// The device's command context; it belongs to the thread of its device set. Nothing is
// submitted through it yet: drawing goes through the drawing device.
class ImmediateContext {};

class Device {
public:
    Device(DriverType type, std::int32_t featureLevel, std::shared_ptr<Adapter> adapter, bool supportsWideFormats);
    DriverType Type() const { return type_; }
    std::int32_t FeatureLevel() const { return featureLevel_; }
    std::shared_ptr<Adapter> GetAdapter() const { return adapter_; }
    std::shared_ptr<ImmediateContext> GetImmediateContext() const { return context_; }
    bool SupportsFormat(PixelFormat format) const;

private:
    DriverType type_;
    std::int32_t featureLevel_;
    std::shared_ptr<Adapter> adapter_;
    bool wideFormats_;
    std::shared_ptr<ImmediateContext> context_;
};

// Makes a device of the driver type at the first of the levels the driver offers. Failures:
// E_INVALIDARG (no levels), DXGI_ERROR_UNSUPPORTED (no such driver, or none of the levels).
HRESULT CreateDevice(DriverType type, std::span<const std::int32_t> featureLevels, std::shared_ptr<Device>& device,
                     std::int32_t* obtainedLevel, std::shared_ptr<ImmediateContext>* context);

// A drawing context of a drawing device; today it only answers which formats it can draw.
class DrawingContext {
public:
    explicit DrawingContext(std::shared_ptr<Device> device) : device_(std::move(device)) {}
    bool IsFormatSupported(PixelFormat format) const { return device_->SupportsFormat(format); }

private:
    std::shared_ptr<Device> device_;
};

// The drawing device made on a graphics device (Factory::CreateDevice). Its texture budget is
// how much memory the drawing code may keep in textures; any thread may read or set it.
class DrawingDevice {
public:
    // What a fresh drawing device allows before the program sets its own budget.
    static constexpr std::uint64_t kDefaultMaximumTextureMemory = 128ull << 20;

    explicit DrawingDevice(std::shared_ptr<Device> device) : device_(std::move(device)) {}
    const std::shared_ptr<Device>& GetDevice() const { return device_; }
    std::uint64_t GetMaximumTextureMemory() const { return maximumTextureMemory_.load(); }
    void SetMaximumTextureMemory(std::uint64_t bytes) { maximumTextureMemory_.store(bytes); }
    HRESULT CreateDeviceContext(std::shared_ptr<DrawingContext>& context);

private:
    std::shared_ptr<Device> device_;
    std::atomic<std::uint64_t> maximumTextureMemory_{kDefaultMaximumTextureMemory};
};

// Test hooks. SimulateHardwareForTesting makes the hardware driver exist with this adapter,
// its highest feature level and, when `wideFormats` is false, without the 64- and 128-bit
// formats; a null adapter description removes it again.
struct SimulatedHardware {
    AdapterDescription adapter;
    std::int32_t highestFeatureLevel = kFeatureLevel11_1;
    bool wideFormats = true;
};
void SimulateHardwareForTesting(const SimulatedHardware* hardware);
// The next `count` device creations fail with DXGI_ERROR_UNSUPPORTED, whatever the driver.
void FailDeviceCreationsForTesting(int count);

} // namespace platform::gfx
