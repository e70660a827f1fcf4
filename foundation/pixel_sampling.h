// Per-pixel integer helpers shared by the pixel kernels and the retouch stages: bilinear
// sampling with mirrored borders, 16-bit RGB <-> hue/saturation/value or lightness, and
// blending a colour into one pixel under a 16-bit alpha.
//
// All of them work on caller memory, allocate nothing, keep no state and may run on any
// number of threads at once. Hue is a 16-bit fraction of a turn (0 red, 21845 green,
// 43691 blue, wrapping at 65536); the RGB triples are (red, green, blue), so callers pass the
// channels of a blue-green-red pixel in reverse.
#pragma once

#include <cstdint>

namespace ImageProcess {

// x / 65535 rounded down, exact for 0 <= x < 65535 * 65536 (a 16-bit mix plus rounding fits).
inline std::uint32_t Div65535(std::uint32_t x) { return (x + 1 + (x >> 16)) >> 16; }

// Samples the image at (x, y), pixel centres on integers. The four neighbours are mirrored
// into the image (-1 reads 0, width reads width - 1). A negative stride means the rows lie
// bottom-up from `pixels`. Writes `channels` samples to `out`.
void SampleBilinearMirror16(int width, int height, int channels, int stride, const unsigned char* pixels,
                            double x, double y, std::uint16_t* out);
void SampleBilinearMirror8(int width, int height, int channels, int stride, const unsigned char* pixels,
                           double x, double y, std::uint8_t* out);

// Hue of a colour whose largest component is `maximum` and whose spread `delta` is non-zero.
std::uint16_t RGBToHue16(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t maximum,
                         std::uint32_t delta);

void RGBToHSV16(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint16_t& hue,
                std::uint16_t& saturation, std::uint16_t& value);
void RGBToHSL16(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint16_t& hue,
                std::uint16_t& saturation, std::uint16_t& lightness);
void HSVToRGB16(std::uint32_t hue, std::uint32_t saturation, std::uint32_t value, std::uint16_t& red,
                std::uint16_t& green, std::uint16_t& blue);
void HSLToRGB16(std::uint32_t hue, std::uint32_t saturation, std::uint32_t lightness, std::uint16_t& red,
                std::uint16_t& green, std::uint16_t& blue);

// Blends `colour` (in the pixel's own channel order) into the pixel: channels 0-2 for three
// channels, 0-3 (alpha included) for four, channel 0 for any other count. Alpha 65535 copies.
void BlendPixel16(std::uint16_t* pixel, const std::uint16_t* colour, int channels, std::uint32_t alpha);
// The 8-bit form takes the same 16-bit alpha.
void BlendPixel8(std::uint8_t* pixel, const std::uint8_t* colour, int channels, std::uint32_t alpha);

} // namespace ImageProcess
