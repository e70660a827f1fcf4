#include "foundation/pixel_sampling.h"

#include <cmath>
#include <cstdlib>

namespace ImageProcess {
namespace {

// Reflects an index into 0 .. size - 1 as repeated mirroring would (-1 -> 0, size -> size - 1),
// in one step: the mirrored sequence repeats every 2 * size.
inline int MirrorIndex(std::int64_t i, int size)
{
    if (i >= 0 && i < size)
        return static_cast<int>(i);
    const std::int64_t period = 2 * static_cast<std::int64_t>(size);
    std::int64_t m = i % period;
    if (m < 0)
        m += period;
    return static_cast<int>(m < size ? m : period - 1 - m);
}

inline const unsigned char* RowStart(const unsigned char* pixels, int height, int stride, int row)
{
    if (stride < 0)
        return pixels + static_cast<std::ptrdiff_t>(height - 1 - row) * -static_cast<std::ptrdiff_t>(stride);
    return pixels + static_cast<std::ptrdiff_t>(row) * stride;
}

// Coordinates beyond this are far outside any image; keeping them finite and bounded keeps
// the integer conversions defined for points that come from broken geometry.
inline float SaneCoordinate(double v)
{
    if (!(v == v))
        return 0.0f;
    constexpr double limit = 1.0e8;
    return static_cast<float>(v < -limit ? -limit : (v > limit ? limit : v));
}

template <typename Sample>
void SampleBilinearMirror(int width, int height, int channels, int stride, const unsigned char* pixels, double x,
                          double y, Sample* out)
{
    const float fxPoint = SaneCoordinate(x);
    const float fyPoint = SaneCoordinate(y);
    const float floorX = std::floor(fxPoint);
    const float floorY = std::floor(fyPoint);
    const float fx = fxPoint - floorX;
    const float fy = fyPoint - floorY;

    const std::uint32_t w00 = static_cast<std::uint32_t>((1.0f - fy) * (1.0f - fx) * 65536.0f);
    const std::uint32_t w10 = static_cast<std::uint32_t>((1.0f - fy) * fx * 65536.0f);
    const std::uint32_t w01 = static_cast<std::uint32_t>(fy * (1.0f - fx) * 65536.0f);
    const std::uint32_t w11 = static_cast<std::uint32_t>(fy * fx * 65536.0f);

    const std::int64_t ix = static_cast<std::int64_t>(floorX);
    const std::int64_t iy = static_cast<std::int64_t>(floorY);
    const int x0 = MirrorIndex(ix, width);
    const int x1 = MirrorIndex(ix + 1, width);
    const int y0 = MirrorIndex(iy, height);
    const int y1 = MirrorIndex(iy + 1, height);

    const unsigned char* row0 = RowStart(pixels, height, stride, y0);
    const unsigned char* row1 = RowStart(pixels, height, stride, y1);
    const Sample* p00 = reinterpret_cast<const Sample*>(row0) + static_cast<std::ptrdiff_t>(x0) * channels;
    const Sample* p10 = reinterpret_cast<const Sample*>(row0) + static_cast<std::ptrdiff_t>(x1) * channels;
    const Sample* p01 = reinterpret_cast<const Sample*>(row1) + static_cast<std::ptrdiff_t>(x0) * channels;
    const Sample* p11 = reinterpret_cast<const Sample*>(row1) + static_cast<std::ptrdiff_t>(x1) * channels;
    for (int c = 0; c < channels; ++c) {
        const std::uint32_t v = w00 * p00[c] + w10 * p10[c] + w01 * p01[c] + w11 * p11[c] + 32768u;
        out[c] = static_cast<Sample>(v >> 16);
    }
}

template <typename Sample>
void BlendPixel(Sample* pixel, const Sample* colour, int channels, std::uint32_t alpha)
{
    const int touched = channels == 3 ? 3 : (channels == 4 ? 4 : 1);
    if (alpha >= 65535) {
        for (int c = 0; c < touched; ++c)
            pixel[c] = colour[c];
        return;
    }
    const std::uint32_t rest = 65535 - alpha;
    for (int c = 0; c < touched; ++c)
        pixel[c] = static_cast<Sample>((alpha * colour[c] + rest * pixel[c] + 32767u) / 65535u);
}

} // namespace

void SampleBilinearMirror16(int width, int height, int channels, int stride, const unsigned char* pixels, double x,
                            double y, std::uint16_t* out)
{
    SampleBilinearMirror(width, height, channels, stride, pixels, x, y, out);
}

void SampleBilinearMirror8(int width, int height, int channels, int stride, const unsigned char* pixels, double x,
                           double y, std::uint8_t* out)
{
    SampleBilinearMirror(width, height, channels, stride, pixels, x, y, out);
}

std::uint16_t RGBToHue16(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t maximum,
                         std::uint32_t delta)
{
    const std::uint64_t sixDelta = 6ull * delta;
    const auto q = [&](std::uint32_t n) {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n * 65535u) + 3ull * delta) / sixDelta);
    };
    std::uint32_t hue;
    if (maximum == red)
        hue = green >= blue ? q(green - blue) : (65536u - q(blue - green)) % 65536u;
    else if (maximum == green)
        hue = blue >= red ? 21845u + q(blue - red) : 21845u - q(red - blue);
    else
        hue = red >= green ? 43691u + q(red - green) : 43691u - q(green - red);
    return static_cast<std::uint16_t>(hue % 65536u);
}

void RGBToHSV16(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint16_t& hue,
                std::uint16_t& saturation, std::uint16_t& value)
{
    const std::uint32_t maximum = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const std::uint32_t minimum = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    value = static_cast<std::uint16_t>(maximum);
    if (maximum == minimum) {
        hue = 0;
        saturation = 0;
        return;
    }
    const std::uint32_t delta = maximum - minimum;
    saturation = static_cast<std::uint16_t>((delta * 65535u + maximum / 2) / maximum);
    hue = RGBToHue16(red, green, blue, maximum, delta);
}

void RGBToHSL16(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint16_t& hue,
                std::uint16_t& saturation, std::uint16_t& lightness)
{
    const std::uint32_t maximum = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const std::uint32_t minimum = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    const std::uint32_t sum = maximum + minimum;
    lightness = static_cast<std::uint16_t>((sum + 1) >> 1);
    if (maximum == minimum) {
        hue = 0;
        saturation = 0;
        return;
    }
    const std::uint32_t delta = maximum - minimum;
    const std::uint32_t divisor = sum <= 65535u ? sum : 131070u - sum;
    saturation = static_cast<std::uint16_t>((delta * 65535u + divisor / 2) / divisor);
    hue = RGBToHue16(red, green, blue, maximum, delta);
}

void HSVToRGB16(std::uint32_t hue, std::uint32_t saturation, std::uint32_t value, std::uint16_t& red,
                std::uint16_t& green, std::uint16_t& blue)
{
    const std::uint32_t chroma = (saturation * value + 32767u) / 65535u;
    const std::uint32_t m = value - chroma;
    const std::uint32_t h3 = 3 * hue;
    std::uint32_t r = 0, g = 0, b = 0;
    switch ((6 * hue) >> 16) {
    case 0: r = chroma; g = (h3 * chroma + 16384u) >> 15; break;
    case 1: r = (chroma * (65536u - h3) + 16384u) >> 15; g = chroma; break;
    case 2: g = chroma; b = (chroma * (h3 - 65536u) + 16384u) >> 15; break;
    case 3: g = (chroma * (131072u - h3) + 16384u) >> 15; b = chroma; break;
    case 4: r = (chroma * (h3 - 131072u) + 16384u) >> 15; b = chroma; break;
    default: r = chroma; b = (chroma * (196608u - h3) + 16384u) >> 15; break;
    }
    red = static_cast<std::uint16_t>(r + m);
    green = static_cast<std::uint16_t>(g + m);
    blue = static_cast<std::uint16_t>(b + m);
}

void HSLToRGB16(std::uint32_t hue, std::uint32_t saturation, std::uint32_t lightness, std::uint16_t& red,
                std::uint16_t& green, std::uint16_t& blue)
{
    const std::int64_t l2 = 2 * static_cast<std::int64_t>(lightness) - 65535;
    const std::uint32_t chroma = static_cast<std::uint32_t>(((65535 - std::llabs(l2)) * saturation + 32767) / 65535);
    const std::int64_t m = static_cast<std::int64_t>(lightness) - ((chroma + 1) >> 1);
    const std::int64_t h6 = 6 * static_cast<std::int64_t>(hue);
    const std::int64_t t = hue <= 21845 ? h6 - 65535 : (hue <= 43690 ? h6 - 3 * 65535 : h6 - 5 * 65535);
    const std::uint32_t x = static_cast<std::uint32_t>(((65535 - std::llabs(t)) * chroma + 32767) / 65535);
    std::uint32_t r = 0, g = 0, b = 0;
    switch (h6 >> 16) {
    case 0: r = chroma; g = x; break;
    case 1: r = x; g = chroma; break;
    case 2: g = chroma; b = x; break;
    case 3: g = x; b = chroma; break;
    case 4: r = x; b = chroma; break;
    default: r = chroma; b = x; break;
    }
    red = static_cast<std::uint16_t>(r + m);
    green = static_cast<std::uint16_t>(g + m);
    blue = static_cast<std::uint16_t>(b + m);
}

void BlendPixel16(std::uint16_t* pixel, const std::uint16_t* colour, int channels, std::uint32_t alpha)
{
    BlendPixel(pixel, colour, channels, alpha);
}

void BlendPixel8(std::uint8_t* pixel, const std::uint8_t* colour, int channels, std::uint32_t alpha)
{
    BlendPixel(pixel, colour, channels, alpha);
}

} // namespace ImageProcess
