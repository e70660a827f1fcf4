#include "platform/gfx/device.h"

#include "platform/gfx/failure_countdown.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace platform::gfx {

namespace {

std::mutex g_hooksMutex;
std::optional<SimulatedHardware> g_hardware;
FailureCountdown g_failCreations;

std::uint64_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::shared_ptr<Adapter> SoftwareAdapter()
{
    // One adapter record for the process, like the one software rasteriser behind it.
    static const std::shared_ptr<Adapter> adapter = [] {
        AdapterDescription description;
        description.description = "Morvane software rasteriser";
        description.sharedSystemMemory = PhysicalMemory() / 2;
        return std::make_shared<Adapter>(description);
    }();
    return adapter;
}

} // namespace

Device::Device(DriverType type, std::int32_t featureLevel, std::shared_ptr<Adapter> adapter, bool supportsWideFormats)
    : type_(type), featureLevel_(featureLevel), adapter_(std::move(adapter)), wideFormats_(supportsWideFormats),
      context_(std::make_shared<ImmediateContext>())
{
}

bool Device::SupportsFormat(PixelFormat format) const
{
    return format == PixelFormat::B8G8R8A8Unorm || format == PixelFormat::R8G8B8A8Unorm ||
           format == PixelFormat::A8Unorm || wideFormats_;
}

HRESULT CreateDevice(DriverType type, std::span<const std::int32_t> featureLevels, std::shared_ptr<Device>& device,
                     std::int32_t* obtainedLevel, std::shared_ptr<ImmediateContext>* context)
{
    device.reset();
    if (featureLevels.empty())
        return E_INVALIDARG;

    std::shared_ptr<Adapter> adapter;
    std::int32_t highest = kFeatureLevel11_1;
    bool wideFormats = true;
    if (g_failCreations.Take())
        return DXGI_ERROR_UNSUPPORTED;
    {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        if (type == DriverType::Hardware) {
            if (!g_hardware)
                return DXGI_ERROR_UNSUPPORTED;
            adapter = std::make_shared<Adapter>(g_hardware->adapter);
            highest = g_hardware->highestFeatureLevel;
            wideFormats = g_hardware->wideFormats;
        }
    }
    if (!adapter)
        adapter = SoftwareAdapter();

    const auto level = std::find_if(featureLevels.begin(), featureLevels.end(),
                                    [&](std::int32_t l) { return l == kFeatureLevel11_0 || l == highest; });
    if (level == featureLevels.end() || *level > highest)
        return DXGI_ERROR_UNSUPPORTED;

    device = std::make_shared<Device>(type, *level, std::move(adapter), wideFormats);
    if (obtainedLevel)
        *obtainedLevel = *level;
    if (context)
        *context = device->GetImmediateContext();
    return S_OK;
}

HRESULT DrawingDevice::CreateDeviceContext(std::shared_ptr<DrawingContext>& context)
{
    context = std::make_shared<DrawingContext>(device_);
    return S_OK;
}

void SimulateHardwareForTesting(const SimulatedHardware* hardware)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    if (hardware)
        g_hardware = *hardware;
    else
        g_hardware.reset();
}

void FailDeviceCreationsForTesting(int count) { g_failCreations.Set(count); }

} // namespace platform::gfx
