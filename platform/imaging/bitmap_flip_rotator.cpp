#include "platform/imaging/transforms.h"

#include <cstring>

namespace platform {
namespace {

bool Turned(std::uint32_t options)
{
    const std::uint32_t rotation = options & 3u;
    return rotation == kTransformRotate90 || rotation == kTransformRotate270;
}

} // namespace

HRESULT BitmapFlipRotator::Initialize(const std::shared_ptr<BitmapSource>& source, std::uint32_t options)
{
    if (Initialised())
        return WINCODEC_ERR_WRONGSTATE;
    if (!source || (options & ~(3u | kTransformFlipHorizontal | kTransformFlipVertical)) != 0)
        return E_INVALIDARG;
    PixelFormat format = PixelFormat::Null;
    std::uint32_t bits = 0, channels = 0;
    HRESULT hr = source->GetPixelFormat(format);
    if (Succeeded(hr))
        hr = GetPixelFormatInfo(format, bits, channels);
    if (Failed(hr))
        return hr;
    // Whole bytes, or 1, 2 or 4 bits a pixel packed from each byte's high bit down.
    if (bits % 8 != 0 && bits != 1 && bits != 2 && bits != 4)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const HRESULT adopted = Adopt(source);
    if (Succeeded(adopted))
        options_ = options;
    return adopted;
}

HRESULT BitmapFlipRotator::GetSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    width = Turned(options_) ? sourceHeight_ : sourceWidth_;
    height = Turned(options_) ? sourceWidth_ : sourceHeight_;
    return S_OK;
}

HRESULT BitmapFlipRotator::CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                                      std::uint8_t* buffer) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    std::uint32_t width = 0, height = 0;
    GetSize(width, height);
    PixelRect area;
    HRESULT hr = CheckCopyRequest(width, height, sourceBits_, rect, stride, bufferSize, buffer, area);
    if (Failed(hr) || area.width == 0 || area.height == 0)
        return hr;
    hr = LoadSourcePixels();
    if (Failed(hr))
        return hr;
    const std::size_t pixelBytes = sourceBits_ / 8;
    const std::uint32_t rotation = options_ & 3u;
    const std::uint32_t bits = sourceBits_;
    const std::uint32_t mask = (1u << (bits % 8)) - 1; // sub-byte pixels only
    const std::size_t rowBytes = (static_cast<std::size_t>(bits) * static_cast<std::size_t>(area.width) + 7) / 8;
    for (std::int32_t j = 0; j < area.height; ++j) {
        std::uint8_t* out = buffer + static_cast<std::size_t>(j) * stride;
        if (pixelBytes == 0)
            std::memset(out, 0, rowBytes);
        for (std::int32_t i = 0; i < area.width; ++i) {
            // Undo the mirror, then the turn, to find the source pixel.
            std::int64_t ox = area.x + i;
            std::int64_t oy = area.y + j;
            if (options_ & kTransformFlipHorizontal)
                ox = static_cast<std::int64_t>(width) - 1 - ox;
            if (options_ & kTransformFlipVertical)
                oy = static_cast<std::int64_t>(height) - 1 - oy;
            std::int64_t sx = ox, sy = oy;
            switch (rotation) {
            case kTransformRotate90:
                sx = oy;
                sy = static_cast<std::int64_t>(sourceHeight_) - 1 - ox;
                break;
            case kTransformRotate180:
                sx = static_cast<std::int64_t>(sourceWidth_) - 1 - ox;
                sy = static_cast<std::int64_t>(sourceHeight_) - 1 - oy;
                break;
            case kTransformRotate270:
                sx = static_cast<std::int64_t>(sourceWidth_) - 1 - oy;
                sy = ox;
                break;
            default: break;
            }
            const std::uint8_t* row = sourcePixels_.data() + static_cast<std::size_t>(sy) * sourceStride_;
            if (pixelBytes != 0) {
                std::memcpy(out + static_cast<std::size_t>(i) * pixelBytes,
                            row + static_cast<std::size_t>(sx) * pixelBytes, pixelBytes);
                continue;
            }
            // The first pixel of a row sits in the high bits of its first byte.
            const std::size_t from = static_cast<std::size_t>(sx) * bits;
            const std::size_t to = static_cast<std::size_t>(i) * bits;
            const std::uint32_t value = (row[from / 8] >> (8 - bits - from % 8)) & mask;
            out[to / 8] = static_cast<std::uint8_t>(out[to / 8] | (value << (8 - bits - to % 8)));
        }
    }
    return S_OK;
}

} // namespace platform
