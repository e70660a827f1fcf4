#include "platform/window/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/window/window.h"
#include "platform/window/window_buffer.h"

namespace platform::gdiplus {

namespace {

double Cubic(double x)
{
    constexpr double a = -0.5;
    x = std::abs(x);
    if (x < 1.0)
        return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0)
        return ((a * x - 5.0 * a) * x + 8.0 * a) * x - 4.0 * a;
    return 0.0;
}

struct Tap {
    int first = 0;
    std::vector<double> weights;
};

// For each target position along one axis, the source positions it reads and their weights.
std::vector<Tap> Taps(int sourceLength, int targetLength)
{
    std::vector<Tap> taps(static_cast<std::size_t>(targetLength));
    const double scale = double(sourceLength) / double(targetLength);
    const double widen = std::max(1.0, scale);
    const double support = 2.0 * widen;
    for (int t = 0; t < targetLength; ++t) {
        const double centre = (t + 0.5) * scale - 0.5;
        const int first = static_cast<int>(std::floor(centre - support)) + 1;
        const int last = static_cast<int>(std::ceil(centre + support)) - 1;
        Tap& tap = taps[static_cast<std::size_t>(t)];
        tap.first = first;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double w = Cubic((s - centre) / widen);
            tap.weights.push_back(w);
            sum += w;
        }
        if (sum != 0)
            for (double& w : tap.weights)
                w /= sum;
    }
    return taps;
}

} // namespace

int BytesPerPixel(int format)
{
    return format == PixelFormat32bppARGB ? 4 : format == PixelFormat24bppRGB ? 3 : 0;
}

Bitmap::Bitmap(int width, int height, int stride, int format, std::uint8_t* pixels)
    : width_(width), height_(height), stride_(stride), format_(format), pixels_(pixels)
{
    const int bytes = BytesPerPixel(format);
    if (width <= 0 || height <= 0 || bytes == 0 || !pixels || std::abs(stride) < width * bytes)
        status_ = Status::InvalidParameter;
}

Bitmap::Bitmap(int width, int height, int format, std::vector<std::uint8_t> bottomUpRows, int rowBytes)
    : width_(width), height_(height), stride_(-rowBytes), format_(format), own_(std::move(bottomUpRows))
{
    const int bytes = BytesPerPixel(format);
    if (width <= 0 || height <= 0 || bytes == 0 || rowBytes < width * bytes ||
        own_.size() < static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height)) {
        status_ = Status::InvalidParameter;
        stride_ = 0;
        return;
    }
    pixels_ = own_.data() + static_cast<std::ptrdiff_t>(height - 1) * rowBytes;
}

Status Bitmap::RotateFlip(RotateFlipType type)
{
    if (status_ != Status::Ok)
        return status_;
    const int bytes = BytesPerPixel(format_);
    const bool mirrorRows = type == RotateFlipType::RotateNoneFlipX || type == RotateFlipType::Rotate180FlipNone;
    const bool swapRows = type == RotateFlipType::RotateNoneFlipY || type == RotateFlipType::Rotate180FlipNone;
    if (!mirrorRows && !swapRows && type != RotateFlipType::RotateNoneFlipNone)
        return Status::NotImplemented;
    auto row = [&](int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; };
    if (swapRows)
        for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(row(top), row(top) + width_ * bytes, row(bottom));
    if (mirrorRows)
        for (int y = 0; y < height_; ++y)
            for (int left = 0, right = width_ - 1; left < right; ++left, --right)
                std::swap_ranges(row(y) + left * bytes, row(y) + (left + 1) * bytes, row(y) + right * bytes);
    return Status::Ok;
}

Status Bitmap::LockBits(const RECT* rect, int /*mode*/, int format, BitmapData* data)
{
    if (status_ != Status::Ok)
        return status_;
    if (!data || format != format_ ||
        (rect && (rect->left != 0 || rect->top != 0 || rect->right != width_ || rect->bottom != height_)))
        return Status::InvalidParameter;
    data->Width = width_;
    data->Height = height_;
    data->Stride = stride_;
    data->PixelFormat = format_;
    data->Scan0 = pixels_;
    return Status::Ok;
}

Status Bitmap::UnlockBits(BitmapData* data)
{
    return data && data->Scan0 == pixels_ ? Status::Ok : Status::InvalidParameter;
}

Bitmap::Bitmap(int width, int height) : width_(width), height_(height), stride_(width * 4)
{
    if (width <= 0 || height <= 0) {
        status_ = Status::InvalidParameter;
        return;
    }
    own_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
    pixels_ = own_.data();
}

std::uint32_t Bitmap::GetPixel(int x, int y) const
{
    if (status_ != Status::Ok || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    if (format_ == PixelFormat24bppRGB) {
        const std::uint8_t* p = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + x * 3;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | 0xFF000000u;
    }
    const std::uint8_t* p = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + x * 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void ScaleBicubic(const std::uint8_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                  std::uint8_t* target, int targetWidth, int targetHeight, int targetStride)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return;
    const std::vector<Tap> across = Taps(sourceWidth, targetWidth);
    const std::vector<Tap> down = Taps(sourceHeight, targetHeight);
    // Rows scaled across first, premultiplied, in double precision.
    std::vector<double> rows(static_cast<std::size_t>(sourceHeight) * targetWidth * 4, 0.0);
    for (int y = 0; y < sourceHeight; ++y) {
        const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
        for (int x = 0; x < targetWidth; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            double sum[4] = {};
            for (std::size_t i = 0; i < tap.weights.size(); ++i) {
                const int s = std::clamp(tap.first + static_cast<int>(i), 0, sourceWidth - 1);
                const std::uint8_t* p = row + s * 4;
                const double alpha = p[3] / 255.0;
                for (int c = 0; c < 3; ++c)
                    sum[c] += tap.weights[i] * p[c] * alpha;
                sum[3] += tap.weights[i] * p[3];
            }
            std::copy(sum, sum + 4, rows.begin() + (static_cast<std::ptrdiff_t>(y) * targetWidth + x) * 4);
        }
    }
    for (int y = 0; y < targetHeight; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        std::uint8_t* out = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < targetWidth; ++x) {
            double sum[4] = {};
            for (std::size_t i = 0; i < tap.weights.size(); ++i) {
                const int s = std::clamp(tap.first + static_cast<int>(i), 0, sourceHeight - 1);
                const double* p = rows.data() + (static_cast<std::ptrdiff_t>(s) * targetWidth + x) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += tap.weights[i] * p[c];
            }
            const double alpha = std::clamp(sum[3], 0.0, 255.0);
            for (int c = 0; c < 3; ++c) {
                const double straight = alpha > 0 ? sum[c] * 255.0 / alpha : 0.0;
                out[x * 4 + c] = static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0, 255.0)));
            }
            out[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(alpha));
        }
    }
}

Status Graphics::DrawImage(const Bitmap* bitmap, int x, int y, int width, int height)
{
    if (!bitmap || bitmap->GetLastStatus() != Status::Ok || width <= 0 || height <= 0)
        return Status::InvalidParameter;
    const HWND window = WindowFromDC(dc_);
    WindowDrawingArea area;
    if (!window || !GetWindowDrawingArea(window, area) || !area.pixels)
        return Status::GenericError;
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height * 4);
    // 24-bit pixels are read as opaque 32-bit ones.
    std::vector<std::uint8_t> opaquePixels;
    std::unique_ptr<Bitmap> opaque;
    if (bitmap->GetPixelFormat() == PixelFormat24bppRGB) {
        const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
        opaquePixels.resize(static_cast<std::size_t>(w) * h * 4);
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const std::uint32_t argb = bitmap->GetPixel(px, py);
                std::memcpy(&opaquePixels[(static_cast<std::size_t>(py) * w + px) * 4], &argb, 4);
            }
        opaque = std::make_unique<Bitmap>(w, h, w * 4, PixelFormat32bppARGB, opaquePixels.data());
        bitmap = opaque.get();
    }
    if (mode_ == InterpolationMode::NearestNeighbor) {
        for (int ty = 0; ty < height; ++ty)
            for (int tx = 0; tx < width; ++tx) {
                const int sx = tx * bitmap->GetWidth() / width, sy = ty * bitmap->GetHeight() / height;
                std::memcpy(&scaled[(static_cast<std::size_t>(ty) * width + tx) * 4],
                            bitmap->Pixels() + static_cast<std::ptrdiff_t>(sy) * bitmap->GetStride() + sx * 4, 4);
            }
    } else {
        ScaleBicubic(bitmap->Pixels(), bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetStride(), scaled.data(),
                     width, height, width * 4);
    }
    const RECT dest{x, y, x + width, y + height};
    for (const RECT& part : area.visible) {
        RECT clip;
        if (!IntersectRect(clip, part, dest))
            continue;
        for (int py = clip.top; py < clip.bottom; ++py) {
            std::uint8_t* row = area.pixels + static_cast<std::ptrdiff_t>(area.origin.y + py) * area.stride;
            for (int px = clip.left; px < clip.right; ++px) {
                const std::uint8_t* s = &scaled[(static_cast<std::size_t>(py - y) * width + (px - x)) * 4];
                std::uint8_t* d = row + (area.origin.x + px) * 4;
                const std::uint32_t a = s[3];
                // The back buffer is premultiplied: source-over.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
                d[3] = static_cast<std::uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
            }
        }
    }
    PresentWindowArea(window, dest);
    return Status::Ok;
}

} // namespace platform::gdiplus
