// Graphics device sets: per drawing thread one graphics device with its context and adapter
// and one drawing device on top, shared by every render target of that thread. The first
// GetDeviceInfo on a thread makes the set (hardware when the configuration allows it and the
// machine has it, else the software device) and caches it in the thread device map; a render
// target that loses its device releases the set so that the thread's next call makes a new
// one. The map is touched only under its lock, and never held while devices are made.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/locks.h"
#include "platform/gfx/device.h"
#include "platform/result.h"
#include "platform/thread/thread_id.h"

namespace ImageProcess::D2D {

constexpr std::int32_t kNoFeatureLevel = 0x1000;

// One thread's device set. Copies share the objects; Clear drops this record's share only.
struct DeviceInfo {
    std::shared_ptr<platform::gfx::Device> device;
    std::shared_ptr<platform::gfx::ImmediateContext> context;
    std::shared_ptr<platform::gfx::Device> dxgiDevice; // the device's system side: the same device here
    std::shared_ptr<platform::gfx::Adapter> adapter;
    std::shared_ptr<platform::gfx::DrawingDevice> d2dDevice;
    std::int32_t featureLevel = kNoFeatureLevel;
    std::int32_t warp = 0;     // 1 for the software device
    std::uint64_t serial = 0;  // which set this is, from a process-wide count

    // Drops the objects; featureLevel back to kNoFeatureLevel, warp 0, serial kept.
    void Clear();
    // Removes the calling thread's cached set when it is this record's set (by serial), then
    // Clear. A stale record never removes a newer set.
    void Release();
};

// Makes a graphics device: the driver warp asks for (hardware for 0) at level 11.1, then 11.0;
// when hardware fails, the software device the same way, and warp becomes 1. Every failed try
// and the device obtained are reported. A null device pointer is reported and thrown as
// E_INVALIDARG.
HRESULT CreateD3DDevice(std::shared_ptr<platform::gfx::Device>* device, std::int32_t* level, std::int32_t* warp,
                        std::shared_ptr<platform::gfx::ImmediateContext>* context);

// Fills info with the calling thread's device set, making it when the thread has none.
// On failure info is cleared and the failure returned.
HRESULT GetDeviceInfo(DeviceInfo& info);

// The thread device map and its lock (the library's release empties the map under it).
std::map<platform::ThreadId, DeviceInfo>& GetThreadDeviceMap();
win32_lock& GetThreadDeviceMapLock();

} // namespace ImageProcess::D2D
