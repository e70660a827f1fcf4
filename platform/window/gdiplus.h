// The picture side of the system's second drawing library: a bitmap of 32-bit ARGB pixels
// (straight alpha; in memory blue, green, red, alpha bytes) either over pixels the caller
// keeps or with its own, and drawing it scaled into a window through a device context,
// blended over what is there. High-quality bicubic interpolation resamples with the cubic
// convolution kernel (a = -0.5), widened by the scale when shrinking so every source pixel
// counts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/rect.h"
#include "platform/window/gdi.h"

namespace platform::gdiplus {

enum class Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3 };
enum class InterpolationMode { Default, NearestNeighbor, Bilinear, HighQualityBicubic };
enum class SmoothingMode { Default, HighQuality };
constexpr int PixelFormat32bppARGB = 0x0026200A;

class Bitmap {
public:
    // Over the caller's pixels, which must outlive the bitmap; a stride shorter than a row,
    // another format or null pixels leave it InvalidParameter.
    Bitmap(int width, int height, int stride, int format, std::uint8_t* pixels);
    // With pixels of its own, transparent.
    Bitmap(int width, int height);

    Status GetLastStatus() const { return status_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetStride() const { return stride_; }
    const std::uint8_t* Pixels() const { return pixels_; }
    // 0xAARRGGBB; 0 outside.
    std::uint32_t GetPixel(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::uint8_t* pixels_ = nullptr;
    std::vector<std::uint8_t> own_;
    Status status_ = Status::Ok;
};

// Draws into the window of a device context (client coordinates).
class Graphics {
public:
    explicit Graphics(HDC dc) : dc_(dc) {}
    void SetInterpolationMode(InterpolationMode mode) { mode_ = mode; }
    void SetSmoothingMode(SmoothingMode mode) { smoothing_ = mode; }
    // The whole bitmap into the rectangle (x, y, width, height).
    Status DrawImage(const Bitmap* bitmap, int x, int y, int width, int height);

private:
    HDC dc_;
    InterpolationMode mode_ = InterpolationMode::Default;
    SmoothingMode smoothing_ = SmoothingMode::Default;
};

// Resamples straight-alpha BGRA pixels to another size (bicubic, weights in premultiplied
// space, so transparent pixels lend no colour). Strides are bytes per row.
void ScaleBicubic(const std::uint8_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                  std::uint8_t* target, int targetWidth, int targetHeight, int targetStride);

} // namespace platform::gdiplus
