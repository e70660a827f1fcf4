// A decoded bitmap into an image buffer: 3 channels (4 with kept alpha) of 8 or 16 bits in the
// channel order the caller wants, whatever the bitmap's own format.
#include <cmath>
#include <cstring>

#include "imagefile/frame_decoding.h"
#include "imagefile/image_file.h"

namespace ImageFile {

namespace {

using F = platform::PixelFormat;

bool IsIndexed(WICPixelFormatGUID format)
{
    return format == F::Format1bppIndexed || format == F::Format2bppIndexed || format == F::Format4bppIndexed ||
           format == F::Format8bppIndexed;
}

bool HasAlphaChannel(WICPixelFormatGUID format)
{
    switch (format) {
    case F::Format32bppRGBA: case F::Format32bppPRGBA: case F::Format32bppBGRA: case F::Format32bppPBGRA:
    case F::Format64bppRGBA: case F::Format64bppPRGBA: case F::Format64bppBGRA: case F::Format64bppPBGRA:
    case F::Format128bppRGBAFloat: case F::Format128bppPRGBAFloat:
        return true;
    default:
        return false;
    }
}

// A float sample as a 16-bit one: × 65535, rounded to nearest (halves to even), clamped.
inline std::uint16_t FloatTo16(float v)
{
    const double scaled = static_cast<double>(v) * 65535.0;
    if (!(scaled > 0.0)) // also NaN
        return 0;
    if (scaled >= 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(std::nearbyint(scaled));
}

inline float LoadFloat(const std::uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline std::uint16_t Load16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, sizeof(v)); }

struct Conversion {
    std::uint32_t width;
    std::uint32_t sourceBits;
    int map[4];
    int outChannels;
    const std::vector<std::uint32_t>* palette;
};

// Sub-byte formats: indices (or grey levels) from the most significant bits of each byte.
inline std::uint32_t SubByteValue(const std::uint8_t* row, std::uint32_t x, std::uint32_t bits)
{
    const std::uint32_t bit = x * bits;
    const std::uint32_t shift = 8 - bits - (bit & 7);
    return (row[bit >> 3] >> shift) & ((1u << bits) - 1);
}

void PaletteRow(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    const std::vector<std::uint32_t>& palette = *c.palette;
    const std::uint32_t bits = c.sourceBits;
    const int n = c.outChannels;
    for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint32_t index = bits == 8 ? in[x] : SubByteValue(in, x, bits);
        // An index past the palette reads as opaque black rather than whatever the buffer held.
        const std::uint32_t color = index < palette.size() ? palette[index] : 0xFF000000u;
        const std::uint8_t bgra[4] = {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                                      static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 24)};
        std::uint8_t* d = out + x * n;
        for (int k = 0; k < n; ++k)
            d[k] = bgra[c.map[k]];
    }
}

void SubByteGreyRow(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint32_t bits = c.sourceBits;
    const std::uint32_t scale = 255 / ((1u << bits) - 1);
    for (std::uint32_t x = 0; x < c.width; ++x) {
        const auto v = static_cast<std::uint8_t>(SubByteValue(in, x, bits) * scale);
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
    }
}

void Grey8Row(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    for (std::uint32_t x = 0; x < c.width; ++x)
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
}

void Grey16Row(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint16_t v = Load16(in + 2 * x);
        Store16(out + 6 * x, v);
        Store16(out + 6 * x + 2, v);
        Store16(out + 6 * x + 4, v);
    }
}

void GreyFloatRow(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint16_t v = FloatTo16(LoadFloat(in + 4 * x));
        Store16(out + 6 * x, v);
        Store16(out + 6 * x + 2, v);
        Store16(out + 6 * x + 4, v);
    }
}

void Color8Row(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint32_t step = c.sourceBits / 8;
    const int n = c.outChannels;
    for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint8_t* s = in + x * step;
        std::uint8_t* d = out + x * n;
        for (int k = 0; k < n; ++k)
            d[k] = s[c.map[k]];
    }
}

void Color16Row(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint32_t step = c.sourceBits / 16;
    const int n = c.outChannels;
    for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint8_t* s = in + 2 * x * step;
        std::uint8_t* d = out + 2 * x * n;
        for (int k = 0; k < n; ++k)
            Store16(d + 2 * k, Load16(s + 2 * c.map[k]));
    }
}

void ColorFloatRow(const Conversion& c, const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint32_t step = c.sourceBits / 32;
    const int n = c.outChannels;
    for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint8_t* s = in + 4 * x * step;
        std::uint8_t* d = out + 2 * x * n;
        for (int k = 0; k < n; ++k)
            Store16(d + 2 * k, FloatTo16(LoadFloat(s + 4 * c.map[k])));
    }
}

using RowConverter = void (*)(const Conversion&, const std::uint8_t*, std::uint8_t*);

RowConverter ConverterFor(WICPixelFormatGUID format)
{
    switch (format) {
    case F::Format1bppIndexed: case F::Format2bppIndexed: case F::Format4bppIndexed: case F::Format8bppIndexed:
        return PaletteRow;
    case F::FormatBlackWhite: case F::Format2bppGray: case F::Format4bppGray: return SubByteGreyRow;
    case F::Format8bppGray: return Grey8Row;
    case F::Format16bppGray: return Grey16Row;
    case F::Format32bppGrayFloat: return GreyFloatRow;
    case F::Format96bppRGBFloat: case F::Format128bppRGBAFloat: case F::Format128bppPRGBAFloat: return ColorFloatRow;
    case F::Format48bppRGB: case F::Format48bppBGR: case F::Format64bppRGBA: case F::Format64bppPRGBA:
    case F::Format64bppBGRA: case F::Format64bppPBGRA:
        return Color16Row;
    default: return Color8Row;
    }
}

void CopyAlpha(WICPixelFormatGUID format, std::uint32_t width, std::uint32_t height, const std::uint8_t* data,
               std::uint32_t stride, CImageDataInfo& alpha)
{
    const std::uint32_t bits = GetPixelFormatBits(format);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = data + static_cast<std::size_t>(y) * stride;
        std::uint8_t* out = alpha.GetData() + static_cast<std::size_t>(y) * alpha.stride;
        if (bits == 32) {
            for (std::uint32_t x = 0; x < width; ++x)
                out[x] = in[4 * x + 3];
        } else if (bits == 64) {
            for (std::uint32_t x = 0; x < width; ++x)
                Store16(out + 2 * x, Load16(in + 8 * x + 6));
        } else {
            for (std::uint32_t x = 0; x < width; ++x)
                Store16(out + 2 * x, FloatTo16(LoadFloat(in + 16 * x + 12)));
        }
    }
}

} // namespace

bool ReadBitmapPalette(platform::ImagingFactory* factory, const platform::Bitmap* bitmap,
                       std::vector<std::uint32_t>& colors)
{
    colors.clear();
    if (!factory || !bitmap)
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormatNull;
    if (Failed(bitmap->GetPixelFormat(format)))
        return false;
    if (!IsIndexed(format))
        return true;
    return Succeeded(bitmap->CopyPalette(colors)) && !colors.empty();
}

int CopyBitmapToImage(platform::ImagingFactory* factory, const std::shared_ptr<platform::Bitmap>& bitmap,
                      CImageDataInfo& image, int channelOrder, CImageDataInfo* alpha)
{
    if (!factory || !bitmap)
        return ERR_UNEXPECTED;
    std::uint32_t width = 0, height = 0;
    WICPixelFormatGUID format = GUID_WICPixelFormatNull;
    if (Failed(bitmap->GetSize(width, height)) || Failed(bitmap->GetPixelFormat(format)))
        return ERR_UNEXPECTED;
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return ERR_FORMAT_NOT_SUPPORTED;
    std::vector<std::uint32_t> palette;
    if (!ReadBitmapPalette(factory, bitmap.get(), palette))
        return ERR_READ_IMAGE_DATA;

    std::shared_ptr<platform::BitmapLock> lock;
    const HRESULT hr = bitmap->Lock(nullptr, platform::kBitmapLockRead, lock);
    if (Failed(hr))
        return hr == E_OUTOFMEMORY ? ERR_OUT_OF_MEMORY : ERR_READ_IMAGE_DATA;
    std::uint32_t stride = 0, size = 0;
    std::uint8_t* data = nullptr;
    if (Failed(lock->GetStride(stride)) || Failed(lock->GetDataPointer(size, data)) || !data)
        return ERR_READ_IMAGE_DATA;

    const std::uint32_t sourceBits = GetPixelFormatBits(format);
    if (sourceBits == 0)
        return ERR_FORMAT_NOT_SUPPORTED; // not an accepted format
    const int sourceOrder = GetPixelFormatChannelOrder(format);
    const bool hasAlpha = !palette.empty() || HasAlphaChannel(format);
    const bool keptAlpha = hasAlpha && !alpha;
    const int bytesPerChannel =
        sourceBits >= 48 || format == F::Format16bppGray || format == F::Format32bppGrayFloat ? 2 : 1;
    const int channels = keptAlpha ? 4 : 3;
    if (!image.New(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), channels, bytesPerChannel))
        return ERR_OUT_OF_MEMORY;

    // Palette words hold blue first, like the blue-first formats.
    const int colorOrder = palette.empty() ? sourceOrder : 1;
    Conversion c{width, sourceBits, {0, 1, 2, 3}, channels, &palette};
    if (colorOrder != channelOrder) {
        c.map[0] = 2;
        c.map[2] = 0;
    }
    const std::size_t outBits = static_cast<std::size_t>(channels) * bytesPerChannel * 8;
    if (sourceBits == outBits && sourceOrder == channelOrder) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * sourceBits / 8;
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(image.GetData() + static_cast<std::size_t>(y) * image.stride,
                        data + static_cast<std::size_t>(y) * stride, rowBytes);
    } else {
        const RowConverter convert = ConverterFor(format);
        for (std::uint32_t y = 0; y < height; ++y)
            convert(c, data + static_cast<std::size_t>(y) * stride,
                    image.GetData() + static_cast<std::size_t>(y) * image.stride);
    }

    if (alpha && hasAlpha && palette.empty()) {
        if (!alpha->New(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 1, bytesPerChannel))
            return ERR_OUT_OF_MEMORY;
        CopyAlpha(format, width, height, data, stride, *alpha);
    }
    return ERR_OK;
}

bool HasTransparentPixels(const CImageDataInfo& image, int channel)
{
    if (!image.IsValid() || channel < 0 || channel >= image.channels)
        return false;
    const std::size_t channels = static_cast<std::size_t>(image.channels);
    const std::size_t width = static_cast<std::size_t>(image.width);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.GetData() + static_cast<std::size_t>(y) * image.stride;
        if (image.bytesPerChannel == 1) {
            std::uint8_t all = 0xFF;
            for (std::size_t x = 0; x < width; ++x)
                all &= row[x * channels + static_cast<std::size_t>(channel)];
            if (all != 0xFF)
                return true;
        } else {
            const auto* samples = reinterpret_cast<const std::uint16_t*>(row);
            std::uint16_t all = 0xFFFF;
            for (std::size_t x = 0; x < width; ++x)
                all &= samples[x * channels + static_cast<std::size_t>(channel)];
            if (all != 0xFFFF)
                return true;
        }
    }
    return false;
}

} // namespace ImageFile
