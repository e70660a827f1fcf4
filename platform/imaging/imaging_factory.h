// The imaging stand-in's factory: makes bitmaps, the transforms over pixel sources, and colour
// contexts. One process-wide factory, made on first use; its methods may be called from any
// thread and keep no state between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/imaging/bitmap.h"
#include "platform/imaging/color_context.h"
#include "platform/imaging/transforms.h"

namespace platform {

class ImagingFactory {
public:
    static ImagingFactory& Instance();

    // A bitmap whose rows follow the stride rule; its pixels are not initialised.
    // E_INVALIDARG for a zero size, WINCODEC_ERR_COMPONENTNOTFOUND for an unknown format,
    // E_OUTOFMEMORY when the storage would reach 2^32 bytes or cannot be had.
    HRESULT CreateBitmap(std::uint32_t width, std::uint32_t height, PixelFormat format,
                         std::shared_ptr<Bitmap>& bitmap);
    // A bitmap holding a copy of the caller's rows, with the caller's stride. E_INVALIDARG
    // when the stride is narrower than a row or the buffer cannot hold the rows.
    HRESULT CreateBitmapFromMemory(std::uint32_t width, std::uint32_t height, PixelFormat format,
                                   std::uint32_t stride, std::uint32_t bufferSize, const std::uint8_t* buffer,
                                   std::shared_ptr<Bitmap>& bitmap);
    // A bitmap holding a copy of the source's pixels (read now) and resolution.
    HRESULT CreateBitmapFromSource(const std::shared_ptr<BitmapSource>& source, std::shared_ptr<Bitmap>& bitmap);

    HRESULT CreateFormatConverter(std::shared_ptr<FormatConverter>& converter);
    HRESULT CreateBitmapScaler(std::shared_ptr<BitmapScaler>& scaler);
    HRESULT CreateBitmapClipper(std::shared_ptr<BitmapClipper>& clipper);
    HRESULT CreateBitmapFlipRotator(std::shared_ptr<BitmapFlipRotator>& flipRotator);
    HRESULT CreateColorContext(std::shared_ptr<ColorContext>& context);

private:
    ImagingFactory() = default;
};

} // namespace platform
