#include "imageprocess/d2d_factory.h"

#include <atomic>
#include <memory>

#include "foundation/diagnostics.h"
#include "foundation/locks.h"

namespace ImageProcess::D2D {

namespace {

// Made under the lock, tested again once the lock is held, read without it afterwards. A
// failed making is handed to `failed` (which may throw) and the next call tries again.
template <typename T, typename Make, typename OnFailure>
T* MakeOnce(Make make, OnFailure failed)
{
    static win32_lock lock;
    static std::unique_ptr<T> owner;
    static std::atomic<T*> object{nullptr};
    if (T* made = object.load(std::memory_order_acquire))
        return made;
    life_lock hold(lock);
    if (!owner) {
        const HRESULT hr = make(owner);
        if (Failed(hr))
            return failed(hr);
        object.store(owner.get(), std::memory_order_release);
    }
    return owner.get();
}

} // namespace

platform::gfx::Factory* CreateD2DFactory()
{
    return MakeOnce<platform::gfx::Factory>(platform::gfx::CreateFactory, [](HRESULT hr) -> platform::gfx::Factory* {
        ReportError("ImageProcess::D2D::CreateD2DFactory", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr),
                    "D2D1CreateFactory");
        return nullptr;
    });
}

platform::gfx::TextFactory* GetDWriteFactory()
{
    return MakeOnce<platform::gfx::TextFactory>(platform::gfx::CreateTextFactory,
                                                [](HRESULT hr) -> platform::gfx::TextFactory* {
                                                    ReportError("ImageProcess::D2D::GetDWriteFactory",
                                                                "Error: 0x%.8X. Source: %s",
                                                                static_cast<unsigned>(hr), "");
                                                    throw hr;
                                                });
}

} // namespace ImageProcess::D2D
