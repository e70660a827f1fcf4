#include "platform/imaging/transforms.h"

namespace platform {

HRESULT BitmapClipper::Initialize(const std::shared_ptr<BitmapSource>& source, const PixelRect& rect)
{
    if (Initialised())
        return WINCODEC_ERR_WRONGSTATE;
    if (!source)
        return E_INVALIDARG;
    std::uint32_t width = 0, height = 0;
    const HRESULT hr = source->GetSize(width, height);
    if (Failed(hr))
        return hr;
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        static_cast<std::uint64_t>(rect.x) + static_cast<std::uint64_t>(rect.width) > width ||
        static_cast<std::uint64_t>(rect.y) + static_cast<std::uint64_t>(rect.height) > height)
        return E_INVALIDARG;
    const HRESULT adopted = Adopt(source);
    if (Succeeded(adopted))
        rect_ = rect;
    return adopted;
}

HRESULT BitmapClipper::GetSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    width = static_cast<std::uint32_t>(rect_.width);
    height = static_cast<std::uint32_t>(rect_.height);
    return S_OK;
}

HRESULT BitmapClipper::CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                                  std::uint8_t* buffer) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    PixelRect area;
    const HRESULT hr = CheckCopyRequest(static_cast<std::uint32_t>(rect_.width),
                                        static_cast<std::uint32_t>(rect_.height), sourceBits_, rect, stride,
                                        bufferSize, buffer, area);
    if (Failed(hr) || area.width == 0 || area.height == 0)
        return hr;
    const PixelRect inSource{rect_.x + area.x, rect_.y + area.y, area.width, area.height};
    return source_->CopyPixels(&inSource, stride, bufferSize, buffer);
}

} // namespace platform
