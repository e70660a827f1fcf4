#include "imageprocess/d2d_device.h"

#include <algorithm>

#include "foundation/diagnostics.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/library_startup.h"

namespace ImageProcess::D2D {

namespace {

using platform::gfx::DriverType;
using platform::gfx::kFeatureLevel11_0;
using platform::gfx::kFeatureLevel11_1;

std::uint64_t g_deviceCounter = 0; // guarded by the map's lock

void ReportStep(const char* source, HRESULT hr, const char* step)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), step);
}

HRESULT TryDevice(DriverType type, std::int32_t level, std::shared_ptr<platform::gfx::Device>& device,
                  std::int32_t& obtained, std::shared_ptr<platform::gfx::ImmediateContext>* context)
{
    const std::int32_t levels[] = {level};
    return platform::gfx::CreateDevice(type, levels, device, &obtained, context);
}

// The share of the adapter's memory the drawing device may keep in textures: an eighth, a
// quarter or a half for low, medium and high use (an eighth for anything else), at most 2 GiB.
std::uint64_t TextureBudget(std::int32_t vramUsage, const platform::gfx::AdapterDescription& adapter, bool warp)
{
    const std::uint64_t divisor = vramUsage == 1 ? 4 : vramUsage == 2 ? 2 : 8;
    const std::uint64_t memory = warp ? adapter.sharedSystemMemory : adapter.dedicatedVideoMemory;
    return std::min<std::uint64_t>(memory / divisor, 0x80000000ull);
}

// One attempt at a device set (steps 2 to 9 of the set-up); forceWarp ignores the configuration.
HRESULT MakeDeviceSet(DeviceInfo& info, bool forceWarp)
{
    constexpr const char* source = "ImageProcess::D2D::GetDeviceInfo";
    const IPConfigs* configs = GetIPConfigs();
    info.Clear();
    info.warp = forceWarp || (configs && configs->hwAccl == 0) ? 1 : 0;

    HRESULT hr = CreateD3DDevice(&info.device, &info.featureLevel, &info.warp, &info.context);
    if (Failed(hr)) {
        ReportStep(source, hr, "Create CreateD3DDevice");
        return hr;
    }
    info.dxgiDevice = info.device;
    info.adapter = info.device->GetAdapter();
    ReportError(source, "Adapter: %s", info.adapter->Description().description.c_str());

    platform::gfx::Factory* factory = CreateD2DFactory();
    hr = factory ? factory->CreateDevice(info.dxgiDevice, info.d2dDevice) : E_FAIL;
    if (Failed(hr)) {
        ReportStep(source, hr, "Create ID2D1Device");
        return hr;
    }

    if (info.warp == 0) {
        std::shared_ptr<platform::gfx::DrawingContext> context;
        hr = info.d2dDevice->CreateDeviceContext(context);
        if (Failed(hr)) {
            ReportStep(source, hr, "Create ID2D1DeviceContext");
            return hr;
        }
        if (!context->IsFormatSupported(platform::gfx::PixelFormat::R16G16B16A16Unorm)) {
            ReportStep(source, D2DERR_UNSUPPORTED_PIXEL_FORMAT, "DXGI_FORMAT_R16G16B16A16_UNORM not supported");
            return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
        }
        if (!context->IsFormatSupported(platform::gfx::PixelFormat::R32G32B32A32Float)) {
            ReportStep(source, D2DERR_UNSUPPORTED_PIXEL_FORMAT, "DXGI_FORMAT_R32G32B32A32_FLOAT not supported");
            return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
        }
    }

    const std::uint64_t budget =
        TextureBudget(configs ? configs->vramUsage : 1, info.adapter->Description(), info.warp != 0);
    if (info.d2dDevice->GetMaximumTextureMemory() < budget)
        info.d2dDevice->SetMaximumTextureMemory(budget);
    ReportError(source, "MaxmumTextureMemory = %.1fMB",
                static_cast<double>(info.d2dDevice->GetMaximumTextureMemory()) / (1024.0 * 1024.0));

    life_lock hold(GetThreadDeviceMapLock());
    info.serial = g_deviceCounter++;
    return S_OK;
}

} // namespace

void DeviceInfo::Clear()
{
    device.reset();
    context.reset();
    dxgiDevice.reset();
    adapter.reset();
    d2dDevice.reset();
    featureLevel = kNoFeatureLevel;
    warp = 0;
}

void DeviceInfo::Release()
{
    {
        life_lock hold(GetThreadDeviceMapLock());
        auto& map = GetThreadDeviceMap();
        const auto found = map.find(platform::CurrentThreadId());
        if (found != map.end() && found->second.serial == serial)
            map.erase(found);
    }
    Clear();
}

HRESULT CreateD3DDevice(std::shared_ptr<platform::gfx::Device>* device, std::int32_t* level, std::int32_t* warp,
                        std::shared_ptr<platform::gfx::ImmediateContext>* context)
{
    constexpr const char* source = "ImageProcess::D2D::CreateD3DDevice";
    if (!device || !level || !warp) {
        ReportStep(source, E_INVALIDARG, "");
        throw E_INVALIDARG;
    }
    *level = kNoFeatureLevel;
    const DriverType first = *warp == 1 ? DriverType::Software : DriverType::Hardware;
    HRESULT hr = TryDevice(first, kFeatureLevel11_1, *device, *level, context);
    if (Failed(hr)) {
        ReportStep(source, hr, "Create D3D11 device(11_1)");
        hr = TryDevice(first, kFeatureLevel11_0, *device, *level, context);
    }
    if (Failed(hr)) {
        ReportStep(source, hr, "Create D3D11 device(11_0)");
        if (*warp == 1)
            return hr;
        ReportError(source, "Hardware acceleration not possible! Use WARP device instead.");
        *warp = 1;
        hr = TryDevice(DriverType::Software, kFeatureLevel11_1, *device, *level, context);
        if (Failed(hr)) {
            ReportStep(source, hr, "Create WARP D3D11 device(11_1)");
            hr = TryDevice(DriverType::Software, kFeatureLevel11_0, *device, *level, context);
            if (Failed(hr)) {
                ReportStep(source, hr, "Create WARP D3D11 device(11_0)");
                return hr;
            }
        }
    }
    ReportError(source, "Use %s device, FL=0x%.4X", *warp == 1 ? "WARP" : "hardware", static_cast<unsigned>(*level));
    return hr;
}

HRESULT GetDeviceInfo(DeviceInfo& info)
{
    const platform::ThreadId thread = platform::CurrentThreadId();
    {
        life_lock hold(GetThreadDeviceMapLock());
        auto& map = GetThreadDeviceMap();
        if (const auto found = map.find(thread); found != map.end()) {
            info = found->second;
            return S_OK;
        }
    }

    HRESULT hr;
    try {
        hr = MakeDeviceSet(info, false);
        // A card without the wide formats the image view draws in: the software device has them.
        if (hr == D2DERR_UNSUPPORTED_PIXEL_FORMAT && info.warp == 0)
            hr = MakeDeviceSet(info, true);
    } catch (HRESULT thrown) {
        hr = thrown;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (Failed(hr)) {
        info.Clear();
        return hr;
    }

    life_lock hold(GetThreadDeviceMapLock());
    GetThreadDeviceMap()[thread] = info;
    return hr;
}

std::map<platform::ThreadId, DeviceInfo>& GetThreadDeviceMap()
{
    static std::map<platform::ThreadId, DeviceInfo> map;
    return map;
}

win32_lock& GetThreadDeviceMapLock()
{
    static win32_lock lock;
    return lock;
}

} // namespace ImageProcess::D2D
