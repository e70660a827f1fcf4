// The picture side of the system's second drawing library: a bitmap of 32-bit ARGB pixels
// (straight alpha; in memory blue, green, red, alpha bytes) or 24-bit RGB pixels (blue, green,
// red bytes) either over pixels the caller keeps or with its own, and drawing it scaled into a
// window through a device context, blended over what is there. The stride is the distance
// from one row to the next, top to bottom: a bitmap read from a bitmap resource keeps the
// resource's bottom-up rows, so its stride is negative and its first row lies highest in
// memory. High-quality bicubic interpolation resamples with the cubic
// convolution kernel (a = -0.5), widened by the scale when shrinking so every source pixel
// counts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/rect.h"
#include "platform/window/gdi.h"

namespace platform::gdiplus {

enum class Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6 };
enum class InterpolationMode { Default, NearestNeighbor, Bilinear, HighQualityBicubic };
enum class SmoothingMode { Default, HighQuality };
constexpr int PixelFormat32bppARGB = 0x0026200A;
constexpr int PixelFormat24bppRGB = 0x00021808;

// Bytes per pixel of the two formats; 0 for any other.
int BytesPerPixel(int format);

// The turns and mirrors RotateFlip offers; only those without a quarter turn are made here.
enum class RotateFlipType { RotateNoneFlipNone = 0, Rotate180FlipNone = 2, RotateNoneFlipX = 4, RotateNoneFlipY = 6 };

enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2 };

// What LockBits hands out: the first (top) row and the stride to the next one.
struct BitmapData {
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    int PixelFormat = 0;
    std::uint8_t* Scan0 = nullptr;
};

class Bitmap {
public:
    // Over the caller's pixels, which must outlive the bitmap; a stride shorter than a row,
    // another format or null pixels leave it InvalidParameter.
    Bitmap(int width, int height, int stride, int format, std::uint8_t* pixels);
    // With pixels of its own, transparent.
    Bitmap(int width, int height);
    // With the given rows as its own, stored bottom row first as a bitmap resource holds
    // them (rows of |stride| bytes); the bitmap's stride is then negative.
    Bitmap(int width, int height, int format, std::vector<std::uint8_t> bottomUpRows, int rowBytes);

    int GetPixelFormat() const { return format_; }
    // Mirrors or turns the pixels in place (quarter turns give NotImplemented).
    Status RotateFlip(RotateFlipType type);
    // The bitmap's own rows in its own format (another format gives InvalidParameter; a
    // rectangle other than null or the whole bitmap too). Unlock before the bitmap goes.
    Status LockBits(const RECT* rect, int mode, int format, BitmapData* data);
    Status UnlockBits(BitmapData* data);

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
    int format_ = PixelFormat32bppARGB;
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
