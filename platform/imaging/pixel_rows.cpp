#include "platform/imaging/pixel_rows.h"

#include <algorithm>
#include <cstring>

namespace platform::imaging_detail {
namespace {

using F = PixelFormat;

// Where red, green, blue and alpha sit in a pixel of whole samples (-1: absent).
struct Layout {
    int r, g, b, a;
    int samples;
    int sampleBytes; // 1, 2, or 4 (float)
};

bool WholeSampleLayout(PixelFormat format, Layout& layout)
{
    switch (format) {
    case F::Format8bppGray: layout = {0, 0, 0, -1, 1, 1}; return true;
    case F::Format16bppGray: layout = {0, 0, 0, -1, 1, 2}; return true;
    case F::Format32bppGrayFloat: layout = {0, 0, 0, -1, 1, 4}; return true;
    case F::Format24bppBGR: layout = {2, 1, 0, -1, 3, 1}; return true;
    case F::Format24bppRGB: layout = {0, 1, 2, -1, 3, 1}; return true;
    case F::Format32bppBGR: layout = {2, 1, 0, -1, 4, 1}; return true;
    case F::Format32bppBGRA:
    case F::Format32bppPBGRA: layout = {2, 1, 0, 3, 4, 1}; return true;
    case F::Format32bppRGBA:
    case F::Format32bppPRGBA: layout = {0, 1, 2, 3, 4, 1}; return true;
    case F::Format48bppRGB: layout = {0, 1, 2, -1, 3, 2}; return true;
    case F::Format48bppBGR: layout = {2, 1, 0, -1, 3, 2}; return true;
    case F::Format64bppRGBA:
    case F::Format64bppPRGBA: layout = {0, 1, 2, 3, 4, 2}; return true;
    case F::Format64bppBGRA:
    case F::Format64bppPBGRA: layout = {2, 1, 0, 3, 4, 2}; return true;
    case F::Format96bppRGBFloat: layout = {0, 1, 2, -1, 3, 4}; return true;
    case F::Format128bppRGBAFloat:
    case F::Format128bppPRGBAFloat: layout = {0, 1, 2, 3, 4, 4}; return true;
    default: return false;
    }
}

int SubByteGrayBits(PixelFormat format)
{
    switch (format) {
    case F::FormatBlackWhite: return 1;
    case F::Format2bppGray: return 2;
    case F::Format4bppGray: return 4;
    default: return 0;
    }
}

float LoadSample(const std::uint8_t* pixel, int index, int sampleBytes)
{
    if (sampleBytes == 1)
        return pixel[index] / 255.0f;
    if (sampleBytes == 2) {
        std::uint16_t value;
        std::memcpy(&value, pixel + 2 * index, 2);
        return value / 65535.0f;
    }
    float value;
    std::memcpy(&value, pixel + 4 * index, 4);
    return value;
}

void StoreSample(std::uint8_t* pixel, int index, int sampleBytes, float value)
{
    if (sampleBytes == 4) {
        std::memcpy(pixel + 4 * index, &value, 4);
        return;
    }
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    if (sampleBytes == 1) {
        pixel[index] = static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
    } else {
        const auto sample = static_cast<std::uint16_t>(clamped * 65535.0f + 0.5f);
        std::memcpy(pixel + 2 * index, &sample, 2);
    }
}

} // namespace

bool CanReadRow(PixelFormat format)
{
    Layout layout;
    return WholeSampleLayout(format, layout) || SubByteGrayBits(format) != 0 || format == F::Format16bppBGR555 ||
           format == F::Format16bppBGR565;
}

int IndexBits(PixelFormat format)
{
    switch (format) {
    case F::Format1bppIndexed: return 1;
    case F::Format2bppIndexed: return 2;
    case F::Format4bppIndexed: return 4;
    case F::Format8bppIndexed: return 8;
    default: return 0;
    }
}

void ReadIndexedRow(PixelFormat format, const std::uint8_t* row, std::uint32_t count, const std::uint32_t* palette,
                    std::size_t paletteSize, float* rgba)
{
    const int bits = IndexBits(format);
    const unsigned mask = (1u << bits) - 1;
    for (std::uint32_t i = 0; i < count; ++i, rgba += 4) {
        // Indices are packed from the most significant bit of each byte.
        const std::uint32_t bit = i * static_cast<std::uint32_t>(bits);
        const unsigned index = bits == 0 ? 0 : (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
        const std::uint32_t color = bits != 0 && index < paletteSize ? palette[index] : 0xFF000000u;
        rgba[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
        rgba[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
        rgba[2] = static_cast<float>(color & 0xFF) / 255.0f;
        rgba[3] = static_cast<float>(color >> 24) / 255.0f;
    }
}

bool CanWriteRow(PixelFormat format)
{
    Layout layout;
    return WholeSampleLayout(format, layout);
}

bool IsPremultiplied(PixelFormat format)
{
    return format == F::Format32bppPBGRA || format == F::Format32bppPRGBA || format == F::Format64bppPBGRA ||
           format == F::Format64bppPRGBA || format == F::Format128bppPRGBAFloat;
}

bool SampleLayout(PixelFormat format, std::uint32_t& sampleBytes, std::uint32_t& samplesPerPixel)
{
    Layout layout;
    if (format == F::Format32bppCMYK) {
        sampleBytes = 1;
        samplesPerPixel = 4;
        return true;
    }
    if (!WholeSampleLayout(format, layout))
        return false;
    sampleBytes = static_cast<std::uint32_t>(layout.sampleBytes);
    samplesPerPixel = static_cast<std::uint32_t>(layout.samples);
    return true;
}

void ReadRow(PixelFormat format, const std::uint8_t* row, std::uint32_t count, float* rgba)
{
    Layout layout;
    if (WholeSampleLayout(format, layout)) {
        const int pixelBytes = layout.samples * layout.sampleBytes;
        for (std::uint32_t i = 0; i < count; ++i, row += pixelBytes, rgba += 4) {
            rgba[0] = LoadSample(row, layout.r, layout.sampleBytes);
            rgba[1] = LoadSample(row, layout.g, layout.sampleBytes);
            rgba[2] = LoadSample(row, layout.b, layout.sampleBytes);
            rgba[3] = layout.a >= 0 ? LoadSample(row, layout.a, layout.sampleBytes) : 1.0f;
        }
        return;
    }
    if (const int bits = SubByteGrayBits(format)) {
        const unsigned levels = (1u << bits) - 1;
        for (std::uint32_t i = 0; i < count; ++i, rgba += 4) {
            // Pixels are packed from the most significant bit of each byte.
            const std::uint32_t bit = i * static_cast<std::uint32_t>(bits);
            const unsigned value = (row[bit / 8] >> (8 - bits - bit % 8)) & levels;
            rgba[0] = rgba[1] = rgba[2] = static_cast<float>(value) / static_cast<float>(levels);
            rgba[3] = 1.0f;
        }
        return;
    }
    const bool is565 = format == F::Format16bppBGR565;
    for (std::uint32_t i = 0; i < count; ++i, rgba += 4) {
        const unsigned value = row[2 * i] | (row[2 * i + 1] << 8);
        if (is565) {
            rgba[0] = ((value >> 11) & 31) / 31.0f;
            rgba[1] = ((value >> 5) & 63) / 63.0f;
        } else {
            rgba[0] = ((value >> 10) & 31) / 31.0f;
            rgba[1] = ((value >> 5) & 31) / 31.0f;
        }
        rgba[2] = (value & 31) / 31.0f;
        rgba[3] = 1.0f;
    }
}

void WriteRow(PixelFormat format, const float* rgba, bool premultiplied, std::uint32_t count, std::uint8_t* row)
{
    Layout layout;
    if (!WholeSampleLayout(format, layout))
        return;
    const bool wantPremultiplied = IsPremultiplied(format);
    const int pixelBytes = layout.samples * layout.sampleBytes;
    for (std::uint32_t i = 0; i < count; ++i, row += pixelBytes, rgba += 4) {
        float r = rgba[0], g = rgba[1], b = rgba[2];
        const float a = rgba[3];
        if (layout.a >= 0 && wantPremultiplied && !premultiplied) {
            r *= a;
            g *= a;
            b *= a;
        } else if ((layout.a < 0 || !wantPremultiplied) && premultiplied) {
            // Back to straight colour; a transparent pixel has none.
            const float scale = a > 0.0f ? 1.0f / a : 0.0f;
            r *= scale;
            g *= scale;
            b *= scale;
        }
        if (layout.samples == 1) {
            StoreSample(row, 0, layout.sampleBytes, 0.299f * r + 0.587f * g + 0.114f * b);
            continue;
        }
        StoreSample(row, layout.r, layout.sampleBytes, r);
        StoreSample(row, layout.g, layout.sampleBytes, g);
        StoreSample(row, layout.b, layout.sampleBytes, b);
        if (layout.a >= 0)
            StoreSample(row, layout.a, layout.sampleBytes, a);
        else if (layout.samples == 4)
            StoreSample(row, 3, layout.sampleBytes, 1.0f); // the unused byte of 32bppBGR
    }
}

} // namespace platform::imaging_detail
