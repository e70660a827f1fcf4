#include "imageprocess/d2d_factory.h"

#include <atomic>
#include <memory>

#include "foundation/diagnostics.h"
#include "foundation/locks.h"

namespace ImageProcess::D2D {

namespace {

// Made under the lock, tested again once the lock is held, read without it afterwards.
template <typename T>
struct LazyObject {
    win32_lock lock;
    std::unique_ptr<T> owner;
    std::atomic<T*> object{nullptr};
};

} // namespace

platform::gfx::Factory* CreateD2DFactory()
{
    static LazyObject<platform::gfx::Factory> factory;
    if (platform::gfx::Factory* made = factory.object.load(std::memory_order_acquire))
        return made;
    life_lock hold(factory.lock);
    if (!factory.owner) {
        const HRESULT hr = platform::gfx::CreateFactory(factory.owner);
        if (Failed(hr)) {
            ReportError("ImageProcess::D2D::CreateD2DFactory", "Error: 0x%.8X. Source: %s",
                        static_cast<unsigned>(hr), "D2D1CreateFactory");
            return nullptr;
        }
        factory.object.store(factory.owner.get(), std::memory_order_release);
    }
    return factory.owner.get();
}

platform::gfx::TextFactory* GetDWriteFactory()
{
    static LazyObject<platform::gfx::TextFactory> factory;
    if (platform::gfx::TextFactory* made = factory.object.load(std::memory_order_acquire))
        return made;
    life_lock hold(factory.lock);
    if (!factory.owner) {
        const HRESULT hr = platform::gfx::CreateTextFactory(factory.owner);
        if (Failed(hr)) {
            ReportError("ImageProcess::D2D::GetDWriteFactory", "Error: 0x%.8X. Source: %s",
                        static_cast<unsigned>(hr), "");
            throw hr;
        }
        factory.object.store(factory.owner.get(), std::memory_order_release);
    }
    return factory.owner.get();
}

} // namespace ImageProcess::D2D
