#include "platform/imaging/imaging_factory.h"

#include <cstring>
#include <new>

namespace platform {
namespace {

template <typename T>
HRESULT MakeEmpty(std::shared_ptr<T>& out)
{
    try {
        out = std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT NewBitmap(std::uint32_t width, std::uint32_t height, PixelFormat format, std::uint32_t stride,
                  std::shared_ptr<Bitmap>& bitmap, std::uint32_t& bitsPerPixel)
{
    if (width == 0 || height == 0)
        return E_INVALIDARG;
    std::uint32_t channels = 0;
    const HRESULT hr = GetPixelFormatInfo(format, bitsPerPixel, channels);
    if (Failed(hr))
        return hr;
    if (stride == 0)
        stride = RuleStride(bitsPerPixel, width);
    if (stride == 0 || static_cast<std::uint64_t>(stride) * height >= (std::uint64_t{1} << 32))
        return E_OUTOFMEMORY;
    std::shared_ptr<Bitmap> made;
    try {
        made = std::make_shared<Bitmap>(width, height, format, bitsPerPixel, stride);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!made->HasPixels())
        return E_OUTOFMEMORY;
    bitmap = std::move(made);
    return S_OK;
}

} // namespace

ImagingFactory& ImagingFactory::Instance()
{
    static ImagingFactory factory;
    return factory;
}

HRESULT ImagingFactory::CreateBitmap(std::uint32_t width, std::uint32_t height, PixelFormat format,
                                     std::shared_ptr<Bitmap>& bitmap)
{
    std::uint32_t bits = 0;
    return NewBitmap(width, height, format, 0, bitmap, bits);
}

HRESULT ImagingFactory::CreateBitmapFromMemory(std::uint32_t width, std::uint32_t height, PixelFormat format,
                                               std::uint32_t stride, std::uint32_t bufferSize,
                                               const std::uint8_t* buffer, std::shared_ptr<Bitmap>& bitmap)
{
    if (buffer == nullptr || width == 0 || height == 0 || stride == 0)
        return E_INVALIDARG;
    std::uint32_t bits = 0, channels = 0;
    HRESULT hr = GetPixelFormatInfo(format, bits, channels);
    if (Failed(hr))
        return hr;
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bits) * width + 7) / 8;
    if (stride < rowBytes || static_cast<std::uint64_t>(stride) * (height - 1) + rowBytes > bufferSize)
        return E_INVALIDARG;
    std::shared_ptr<Bitmap> made;
    hr = NewBitmap(width, height, format, stride, made, bits);
    if (Failed(hr))
        return hr;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(made->Pixels() + static_cast<std::size_t>(y) * stride, buffer + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(rowBytes));
    bitmap = std::move(made);
    return S_OK;
}

HRESULT ImagingFactory::CreateBitmapFromSource(const std::shared_ptr<BitmapSource>& source,
                                               std::shared_ptr<Bitmap>& bitmap)
{
    if (!source)
        return E_INVALIDARG;
    std::uint32_t width = 0, height = 0, bits = 0;
    PixelFormat format = PixelFormat::Null;
    double dpiX = 96.0, dpiY = 96.0;
    HRESULT hr = source->GetSize(width, height);
    if (Succeeded(hr))
        hr = source->GetPixelFormat(format);
    if (Succeeded(hr))
        hr = source->GetResolution(dpiX, dpiY);
    if (Failed(hr))
        return hr;
    std::shared_ptr<Bitmap> made;
    hr = NewBitmap(width, height, format, 0, made, bits);
    if (Failed(hr))
        return hr;
    const std::uint32_t size = made->Stride() * height;
    hr = source->CopyPixels(nullptr, made->Stride(), size, made->Pixels());
    if (Failed(hr))
        return hr;
    made->SetResolution(dpiX, dpiY);
    bitmap = std::move(made);
    return S_OK;
}

HRESULT ImagingFactory::CreateFormatConverter(std::shared_ptr<FormatConverter>& converter)
{
    return MakeEmpty(converter);
}

HRESULT ImagingFactory::CreateBitmapScaler(std::shared_ptr<BitmapScaler>& scaler) { return MakeEmpty(scaler); }

HRESULT ImagingFactory::CreateBitmapClipper(std::shared_ptr<BitmapClipper>& clipper) { return MakeEmpty(clipper); }

HRESULT ImagingFactory::CreateBitmapFlipRotator(std::shared_ptr<BitmapFlipRotator>& flipRotator)
{
    return MakeEmpty(flipRotator);
}

HRESULT ImagingFactory::CreateColorContext(std::shared_ptr<ColorContext>& context) { return MakeEmpty(context); }

} // namespace platform
