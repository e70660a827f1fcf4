#include "platform/gfx/factory.h"

#include "platform/gfx/failure_countdown.h"

#include <algorithm>

namespace platform::gfx {

namespace {

FailureCountdown g_failCreations;

// Cairo's image surfaces stop at this size in either direction.
constexpr std::uint32_t kMaximumTargetSide = 32767;

bool Drawable(const PixelBuffer& target)
{
    return target.pixels && target.width != 0 && target.height != 0 && target.width <= kMaximumTargetSide &&
           target.height <= kMaximumTargetSide && target.stride % 4 == 0 && target.stride / 4 >= target.width;
}

} // namespace

HRESULT Factory::CreatePathGeometry(std::shared_ptr<PathGeometry>& geometry)
{
    geometry = std::make_shared<PathGeometry>();
    return S_OK;
}

HRESULT Factory::CreateStrokeStyle(const StrokeStyleProperties& properties, std::shared_ptr<StrokeStyle>& style)
{
    style.reset();
    if (!(properties.miterLimit >= 0.0f))
        return E_INVALIDARG;
    style = std::make_shared<StrokeStyle>(properties);
    return S_OK;
}

HRESULT Factory::CreateBitmapRenderTarget(const PixelBuffer& target, std::shared_ptr<RenderTarget>& renderTarget)
{
    renderTarget.reset();
    if (!Drawable(target))
        return E_INVALIDARG;
    renderTarget = std::make_shared<RenderTarget>(target);
    return S_OK;
}

HRESULT Factory::CreateWicBitmapRenderTarget(const std::shared_ptr<platform::Bitmap>& bitmap,
                                             std::shared_ptr<RenderTarget>& renderTarget)
{
    renderTarget.reset();
    if (!bitmap || !bitmap->HasPixels())
        return E_INVALIDARG;
    platform::PixelFormat format;
    std::uint32_t width = 0, height = 0;
    if (Failed(bitmap->GetPixelFormat(format)) || Failed(bitmap->GetSize(width, height)))
        return E_INVALIDARG;
    if (format != platform::PixelFormat::Format32bppPBGRA)
        return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
    const PixelBuffer target{bitmap->Pixels(), width, height, bitmap->Stride()};
    if (!Drawable(target))
        return E_INVALIDARG;
    renderTarget = std::make_shared<RenderTarget>(target, bitmap);
    return S_OK;
}

HRESULT Factory::CreateDevice(const std::shared_ptr<Device>& device, std::shared_ptr<DrawingDevice>& drawingDevice)
{
    drawingDevice.reset();
    if (!device)
        return E_INVALIDARG;
    drawingDevice = std::make_shared<DrawingDevice>(device);
    return S_OK;
}

HRESULT CreateFactory(std::unique_ptr<Factory>& factory)
{
    factory.reset();
    if (g_failCreations.Take())
        return E_FAIL;
    factory = std::make_unique<Factory>();
    return S_OK;
}

void FailFactoryCreationsForTesting(int count) { g_failCreations.Set(count); }

} // namespace platform::gfx
