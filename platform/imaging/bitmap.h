// Bitmaps of the imaging stand-in: pixel sources that can be read a rectangle at a time, and
// bitmaps that own their pixels and can be locked for direct access.
//
// Objects are shared through std::shared_ptr (a holder keeps what it reads from alive).
// Pixel sources are read with CopyPixels into the caller's rows; a bitmap made by this layer
// lays its rows out with the stride rule: (bytes per pixel × (width − 1) + 32) rounded up to
// a multiple of 32, so that a locked bitmap can serve directly as an image buffer. A bitmap
// made from the caller's memory keeps the caller's stride. One object is used by one thread
// at a time, except that several threads may read a bitmap's pixels at once.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/imaging/pixel_format.h"
#include "platform/result.h"

namespace platform {

// A rectangle of pixels: left, top, width, height.
struct PixelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class BitmapSource {
public:
    virtual ~BitmapSource() = default;
    virtual HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const = 0;
    virtual HRESULT GetPixelFormat(PixelFormat& format) const = 0;
    // Dots per inch; 96 unless the source says otherwise.
    virtual HRESULT GetResolution(double& dpiX, double& dpiY) const = 0;
    // Copies the rectangle (null: the whole source) into rows of `stride` bytes. Fails with
    // E_INVALIDARG for a rectangle outside the source, WINCODEC_ERR_INSUFFICIENTBUFFER when
    // the buffer cannot hold the rows, WINCODEC_ERR_NOTINITIALIZED for a transform not yet
    // initialised.
    virtual HRESULT CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                               std::uint8_t* buffer) const = 0;
};

class BitmapLock;

// A bitmap owning its pixels.
class Bitmap : public BitmapSource, public std::enable_shared_from_this<Bitmap> {
public:
    // Use the imaging factory to make bitmaps.
    Bitmap(std::uint32_t width, std::uint32_t height, PixelFormat format, std::uint32_t bitsPerPixel,
           std::uint32_t stride);
    ~Bitmap() override;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const override;
    HRESULT GetPixelFormat(PixelFormat& format) const override;
    HRESULT GetResolution(double& dpiX, double& dpiY) const override;
    HRESULT CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                       std::uint8_t* buffer) const override;

    HRESULT SetResolution(double dpiX, double dpiY);
    // Locks a rectangle (null: the whole bitmap). The lock reaches the bitmap's own rows,
    // for reading and writing whatever the flags say, and keeps the bitmap alive.
    HRESULT Lock(const PixelRect* rect, std::uint32_t flags, std::shared_ptr<BitmapLock>& lock);

    std::uint32_t Stride() const { return stride_; }
    std::uint8_t* Pixels() { return pixels_; }
    const std::uint8_t* Pixels() const { return pixels_; }
    // False when the pixel storage could not be had.
    bool HasPixels() const { return pixels_ != nullptr; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    PixelFormat format_;
    std::uint32_t bitsPerPixel_;
    std::uint32_t stride_;
    double dpiX_ = 96.0;
    double dpiY_ = 96.0;
    std::uint8_t* pixels_ = nullptr;
};

constexpr std::uint32_t kBitmapLockRead = 1;
constexpr std::uint32_t kBitmapLockWrite = 2;

// Direct access to a locked rectangle of a bitmap.
class BitmapLock {
public:
    BitmapLock(std::shared_ptr<Bitmap> bitmap, const PixelRect& rect, std::uint32_t bitsPerPixel);
    HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const;
    HRESULT GetPixelFormat(PixelFormat& format) const;
    HRESULT GetStride(std::uint32_t& stride) const;
    // The first byte of the rectangle and the bytes from there to the end of its last pixel.
    HRESULT GetDataPointer(std::uint32_t& size, std::uint8_t*& data) const;

private:
    std::shared_ptr<Bitmap> bitmap_;
    PixelRect rect_;
    std::uint32_t bitsPerPixel_;
};

// The stride rule in bytes for a row of `width` pixels of `bitsPerPixel`; 0 when the row
// cannot be laid out (zero sizes, or 2^31 bytes or more).
std::uint32_t RuleStride(std::uint32_t bitsPerPixel, std::uint32_t width);

// Checks a read of `rect` (null: whole) from a width × height source of `bitsPerPixel` into
// rows of `stride` bytes; on success `area` is the rectangle to read.
HRESULT CheckCopyRequest(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, const PixelRect* rect,
                         std::uint32_t stride, std::uint32_t bufferSize, const std::uint8_t* buffer, PixelRect& area);

} // namespace platform
