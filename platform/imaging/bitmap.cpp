#include "platform/imaging/bitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

std::uint32_t RuleStride(std::uint32_t bitsPerPixel, std::uint32_t width)
{
    if (bitsPerPixel == 0 || width == 0)
        return 0;
    // Sub-byte formats round their bits up to whole bytes.
    const std::uint64_t lastPixelStart = (static_cast<std::uint64_t>(bitsPerPixel) * (width - 1) + 7) / 8;
    const std::uint64_t stride = (lastPixelStart + 32 + 31) & ~std::uint64_t{31};
    return stride < (std::uint64_t{1} << 31) ? static_cast<std::uint32_t>(stride) : 0;
}

HRESULT CheckCopyRequest(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, const PixelRect* rect,
                         std::uint32_t stride, std::uint32_t bufferSize, const std::uint8_t* buffer, PixelRect& area)
{
    if (buffer == nullptr)
        return E_INVALIDARG;
    area = rect ? *rect : PixelRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    if (area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0 ||
        static_cast<std::uint64_t>(area.x) + static_cast<std::uint64_t>(area.width) > width ||
        static_cast<std::uint64_t>(area.y) + static_cast<std::uint64_t>(area.height) > height)
        return E_INVALIDARG;
    if (area.width == 0 || area.height == 0)
        return S_OK;
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bitsPerPixel) * area.width + 7) / 8;
    if (stride < rowBytes)
        return E_INVALIDARG;
    const std::uint64_t needed = static_cast<std::uint64_t>(stride) * (area.height - 1) + rowBytes;
    if (needed > bufferSize)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    return S_OK;
}

Bitmap::Bitmap(std::uint32_t width, std::uint32_t height, PixelFormat format, std::uint32_t bitsPerPixel,
               std::uint32_t stride)
    : width_(width), height_(height), format_(format), bitsPerPixel_(bitsPerPixel), stride_(stride)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(stride) * height;
    if (bytes == 0 || bytes >= (std::uint64_t{1} << 32))
        return;
    // 64-byte aligned rows, so vector loads at row starts are aligned as in image buffers.
    const std::size_t rounded = (static_cast<std::size_t>(bytes) + 63) & ~std::size_t{63};
    pixels_ = static_cast<std::uint8_t*>(std::aligned_alloc(64, rounded));
}

Bitmap::~Bitmap() { std::free(pixels_); }

HRESULT Bitmap::GetSize(std::uint32_t& width, std::uint32_t& height) const
{
    width = width_;
    height = height_;
    return S_OK;
}

HRESULT Bitmap::GetPixelFormat(PixelFormat& format) const
{
    format = format_;
    return S_OK;
}

HRESULT Bitmap::GetResolution(double& dpiX, double& dpiY) const
{
    dpiX = dpiX_;
    dpiY = dpiY_;
    return S_OK;
}

HRESULT Bitmap::SetResolution(double dpiX, double dpiY)
{
    if (!(dpiX > 0.0) || !(dpiY > 0.0))
        return E_INVALIDARG;
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    return S_OK;
}

HRESULT Bitmap::CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                           std::uint8_t* buffer) const
{
    PixelRect area;
    const HRESULT hr = CheckCopyRequest(width_, height_, bitsPerPixel_, rect, stride, bufferSize, buffer, area);
    if (Failed(hr) || area.width == 0 || area.height == 0)
        return hr;
    const std::uint64_t firstBit = static_cast<std::uint64_t>(area.x) * bitsPerPixel_;
    const std::size_t rowBytes = (static_cast<std::size_t>(bitsPerPixel_) * area.width + 7) / 8;
    for (std::int32_t j = 0; j < area.height; ++j) {
        const std::uint8_t* from = pixels_ + static_cast<std::size_t>(area.y + j) * stride_;
        std::uint8_t* to = buffer + static_cast<std::size_t>(j) * stride;
        if (firstBit % 8 == 0) {
            std::memcpy(to, from + firstBit / 8, rowBytes);
            continue;
        }
        // Sub-byte pixels that do not start on a byte: shift them to the row's first bit.
        const unsigned shift = static_cast<unsigned>(firstBit % 8);
        const std::size_t startByte = static_cast<std::size_t>(firstBit / 8);
        const std::size_t rowEnd = (static_cast<std::size_t>(bitsPerPixel_) * width_ + 7) / 8;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const unsigned high = from[startByte + i];
            const unsigned low = startByte + i + 1 < rowEnd ? from[startByte + i + 1] : 0;
            to[i] = static_cast<std::uint8_t>((high << shift) | (low >> (8 - shift)));
        }
    }
    return S_OK;
}

HRESULT Bitmap::Lock(const PixelRect* rect, std::uint32_t flags, std::shared_ptr<BitmapLock>& lock)
{
    if ((flags & (kBitmapLockRead | kBitmapLockWrite)) == 0 || pixels_ == nullptr)
        return E_INVALIDARG;
    const PixelRect area =
        rect ? *rect : PixelRect{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
    if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
        static_cast<std::uint64_t>(area.x) + area.width > width_ ||
        static_cast<std::uint64_t>(area.y) + area.height > height_)
        return E_INVALIDARG;
    // A lock must start on a byte.
    if ((static_cast<std::uint64_t>(area.x) * bitsPerPixel_) % 8 != 0)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    try {
        lock = std::make_shared<BitmapLock>(shared_from_this(), area, bitsPerPixel_);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::bad_weak_ptr&) {
        return E_UNEXPECTED;
    }
    return S_OK;
}

BitmapLock::BitmapLock(std::shared_ptr<Bitmap> bitmap, const PixelRect& rect, std::uint32_t bitsPerPixel)
    : bitmap_(std::move(bitmap)), rect_(rect), bitsPerPixel_(bitsPerPixel)
{
}

HRESULT BitmapLock::GetSize(std::uint32_t& width, std::uint32_t& height) const
{
    width = static_cast<std::uint32_t>(rect_.width);
    height = static_cast<std::uint32_t>(rect_.height);
    return S_OK;
}

HRESULT BitmapLock::GetPixelFormat(PixelFormat& format) const { return bitmap_->GetPixelFormat(format); }

HRESULT BitmapLock::GetStride(std::uint32_t& stride) const
{
    stride = bitmap_->Stride();
    return S_OK;
}

HRESULT BitmapLock::GetDataPointer(std::uint32_t& size, std::uint8_t*& data) const
{
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bitsPerPixel_) * rect_.width + 7) / 8;
    data = bitmap_->Pixels() + static_cast<std::size_t>(rect_.y) * bitmap_->Stride() +
           static_cast<std::size_t>(rect_.x) * bitsPerPixel_ / 8;
    size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(bitmap_->Stride()) * (rect_.height - 1) + rowBytes);
    return S_OK;
}

} // namespace platform
