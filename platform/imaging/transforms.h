// Pixel sources computed from another source: a format converter, a scaler that averages
// areas, a clipper and a flip-rotator. Each is made empty by the imaging factory and then
// initialised once on its source (a second initialisation fails with WINCODEC_ERR_WRONGSTATE);
// reading one that is not initialised fails with WINCODEC_ERR_NOTINITIALIZED. Each holds its
// source alive and reads it when its own pixels are first asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace platform {

// What the transforms share: the source, its facts, and a whole copy of its pixels made on
// first use (in the source's own format, rows laid out by the stride rule).
class TransformSource : public BitmapSource {
public:
    HRESULT GetResolution(double& dpiX, double& dpiY) const override;
    // The source's palette, while the output keeps the source's format.
    HRESULT CopyPalette(std::vector<std::uint32_t>& colors) const override;
    // The source's format, unless the transform changes it.
    HRESULT GetPixelFormat(PixelFormat& format) const override;

protected:
    HRESULT Adopt(const std::shared_ptr<BitmapSource>& source);
    bool Initialised() const { return source_ != nullptr; }
    HRESULT LoadSourcePixels() const;

    std::shared_ptr<BitmapSource> source_;
    std::uint32_t sourceWidth_ = 0;
    std::uint32_t sourceHeight_ = 0;
    PixelFormat sourceFormat_ = PixelFormat::Null;
    std::uint32_t sourceBits_ = 0;
    mutable std::vector<std::uint8_t> sourcePixels_;
    mutable std::uint32_t sourceStride_ = 0;
};

// Converts a source into another pixel format through straight or premultiplied colour as
// the two formats say (see pixel_rows.h for what each format means); a palette source is read
// through its palette, and one without a palette cannot be converted.
class FormatConverter : public TransformSource {
public:
    HRESULT Initialize(const std::shared_ptr<BitmapSource>& source, PixelFormat target);
    HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const override;
    HRESULT GetPixelFormat(PixelFormat& format) const override;
    HRESULT CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                       std::uint8_t* buffer) const override;

private:
    PixelFormat target_ = PixelFormat::Null;
    // A palette source's colours, read at initialisation.
    std::vector<std::uint32_t> palette_;
};

// Scales a source to width × height by area averaging: every output pixel is the mean of the
// source area it covers, partly covered source pixels weighted by the part covered. The output
// keeps the source's format (whole-sample formats only).
class BitmapScaler : public TransformSource {
public:
    HRESULT Initialize(const std::shared_ptr<BitmapSource>& source, std::uint32_t width, std::uint32_t height);
    HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const override;
    HRESULT CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                       std::uint8_t* buffer) const override;

private:
    HRESULT Scale() const;

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    mutable std::vector<std::uint8_t> scaled_;
    mutable std::uint32_t scaledStride_ = 0;
};

// A rectangle of a source, which must lie inside it.
class BitmapClipper : public TransformSource {
public:
    HRESULT Initialize(const std::shared_ptr<BitmapSource>& source, const PixelRect& rect);
    HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const override;
    HRESULT CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                       std::uint8_t* buffer) const override;

private:
    PixelRect rect_;
};

// Turns clockwise by 0, 90, 180 or 270 degrees, then mirrors as asked. Pixels are moved
// whole; formats of less than a byte per pixel are not supported.
constexpr std::uint32_t kTransformRotate0 = 0;
constexpr std::uint32_t kTransformRotate90 = 1;
constexpr std::uint32_t kTransformRotate180 = 2;
constexpr std::uint32_t kTransformRotate270 = 3;
constexpr std::uint32_t kTransformFlipHorizontal = 8;
constexpr std::uint32_t kTransformFlipVertical = 16;

class BitmapFlipRotator : public TransformSource {
public:
    HRESULT Initialize(const std::shared_ptr<BitmapSource>& source, std::uint32_t options);
    HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const override;
    HRESULT CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                       std::uint8_t* buffer) const override;

private:
    std::uint32_t options_ = 0;
};

} // namespace platform
