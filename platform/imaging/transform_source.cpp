#include "platform/imaging/transforms.h"

#include <new>

namespace platform {

HRESULT TransformSource::GetResolution(double& dpiX, double& dpiY) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    return source_->GetResolution(dpiX, dpiY);
}

HRESULT TransformSource::GetPixelFormat(PixelFormat& format) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    format = sourceFormat_;
    return S_OK;
}

HRESULT TransformSource::Adopt(const std::shared_ptr<BitmapSource>& source)
{
    if (Initialised())
        return WINCODEC_ERR_WRONGSTATE;
    if (!source)
        return E_INVALIDARG;
    std::uint32_t width = 0, height = 0, channels = 0, bits = 0;
    PixelFormat format = PixelFormat::Null;
    HRESULT hr = source->GetSize(width, height);
    if (Succeeded(hr))
        hr = source->GetPixelFormat(format);
    if (Succeeded(hr))
        hr = GetPixelFormatInfo(format, bits, channels);
    if (Failed(hr))
        return hr;
    if (width == 0 || height == 0)
        return E_INVALIDARG;
    source_ = source;
    sourceWidth_ = width;
    sourceHeight_ = height;
    sourceFormat_ = format;
    sourceBits_ = bits;
    return S_OK;
}

HRESULT TransformSource::LoadSourcePixels() const
{
    if (!sourcePixels_.empty())
        return S_OK;
    const std::uint32_t stride = RuleStride(sourceBits_, sourceWidth_);
    const std::uint64_t bytes = static_cast<std::uint64_t>(stride) * sourceHeight_;
    if (stride == 0 || bytes >= (std::uint64_t{1} << 32))
        return E_OUTOFMEMORY;
    try {
        sourcePixels_.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr =
        source_->CopyPixels(nullptr, stride, static_cast<std::uint32_t>(bytes), sourcePixels_.data());
    if (Failed(hr)) {
        sourcePixels_.clear();
        return hr;
    }
    sourceStride_ = stride;
    return S_OK;
}

} // namespace platform
