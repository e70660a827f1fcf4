// BMP, our own: the layouts BMP files hold in practice. 1, 4 and 8-bit palettes (also
// run-length coded), 16-bit (reported as 5-5-5 or 5-6-5, which the file layer refuses),
// 24-bit, and 32-bit with or without an alpha mask; rows bottom-up or top-down; the core,
// info and V4/V5 headers, with the V5 header's embedded profile. Files are written
// bottom-up with an info header (a V5 header when they carry alpha).
#include <algorithm>
#include <cmath>

#include "platform/imaging/codecs/codec_internal.h"

namespace platform::codecs {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544; // 'MBED'

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Put16(std::uint8_t* p, std::uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Header {
    std::uint32_t dataOffset = 0;
    std::uint32_t width = 0, height = 0;
    bool topDown = false;
    std::uint16_t bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::size_t fileStride = 0;
};

class BmpFrame : public FrameDecoder {
public:
    explicit BmpFrame(Bytes bytes) : FrameDecoder(Container::Bmp, bytes), bytes_(std::move(bytes)) {}

    HRESULT Open()
    {
        const auto& b = *bytes_;
        if (b.size() < 26)
            return Bad("the headers are cut off");
        h_.dataOffset = Get32(&b[10]);
        std::uint32_t infoSize = Get32(&b[14]);
        if (infoSize < 12 || 14 + static_cast<std::uint64_t>(infoSize) > b.size())
            return Bad("the info header is cut off");
        const std::uint8_t* info = &b[14];
        std::int64_t width, height;
        std::uint32_t colorsUsed = 0;
        bool core = infoSize == 12;
        if (core) {
            width = Get16(info + 4);
            height = static_cast<std::int16_t>(Get16(info + 6));
            h_.bits = Get16(info + 10);
        } else {
            if (infoSize < 40)
                return Bad("an unknown info header");
            width = static_cast<std::int32_t>(Get32(info + 4));
            height = static_cast<std::int32_t>(Get32(info + 8));
            h_.bits = Get16(info + 14);
            h_.compression = Get32(info + 16);
            std::int32_t ppmX = static_cast<std::int32_t>(Get32(info + 24));
            std::int32_t ppmY = static_cast<std::int32_t>(Get32(info + 28));
            if (ppmX > 0 && ppmY > 0) {
                dpiX_ = ppmX * 0.0254;
                dpiY_ = ppmY * 0.0254;
            }
            colorsUsed = Get32(info + 32);
        }
        if (width <= 0 || height == 0)
            return Bad("no size");
        h_.topDown = height < 0;
        h_.width = static_cast<std::uint32_t>(width);
        h_.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
        width_ = h_.width;
        height_ = h_.height;
        h_.fileStride = ((static_cast<std::size_t>(h_.width) * h_.bits + 31) / 32) * 4;

        std::size_t paletteAt = 14 + infoSize;
        if (h_.compression == kBitfields || h_.compression == kAlphaBitfields) {
            std::size_t count = h_.compression == kAlphaBitfields ? 4 : 3;
            if (infoSize >= 52) {
                for (std::size_t i = 0; i < count || (infoSize >= 56 && i < 4); ++i)
                    h_.masks[i] = Get32(info + 40 + 4 * i);
            } else {
                if (paletteAt + 4 * count > b.size())
                    return Bad("the colour masks are cut off");
                for (std::size_t i = 0; i < count; ++i)
                    h_.masks[i] = Get32(&b[paletteAt + 4 * i]);
                paletteAt += 4 * count;
            }
        } else if (h_.bits == 16) {
            h_.masks[0] = 0x7C00; h_.masks[1] = 0x03E0; h_.masks[2] = 0x001F;
        }
        format_ = ChooseLayout();

        if (h_.bits <= 8 && format_ != PixelFormat::Null) {
            std::size_t entrySize = core ? 3 : 4;
            std::size_t count = colorsUsed ? colorsUsed : std::size_t{1} << h_.bits;
            count = std::min<std::size_t>(count, std::size_t{1} << h_.bits);
            for (std::size_t i = 0; i < count && paletteAt + entrySize * (i + 1) <= b.size(); ++i) {
                const std::uint8_t* e = &b[paletteAt + entrySize * i];
                palette_.push_back(kOpaqueBlack | static_cast<std::uint32_t>(e[2]) << 16 |
                                   static_cast<std::uint32_t>(e[1]) << 8 | e[0]);
            }
            PadPalette(palette_, format_);
        }
        if (infoSize >= 124 && Get32(info + 56) == kProfileEmbedded) {
            std::uint64_t at = 14 + static_cast<std::uint64_t>(Get32(info + 112));
            std::uint64_t size = Get32(info + 116);
            if (size > 0 && at + size <= b.size())
                color_.iccProfile.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                                         b.begin() + static_cast<std::ptrdiff_t>(at + size));
        }
        return S_OK;
    }

protected:
    HRESULT DecodeAll(std::uint32_t stride, std::uint8_t* buffer) const override
    {
        if (format_ == PixelFormat::Null)
            return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        const auto& b = *bytes_;
        if (h_.dataOffset >= b.size())
            return Bad("the pixel data are missing", WINCODEC_ERR_BADIMAGE);
        if (h_.compression == kRle8 || h_.compression == kRle4)
            return DecodeRle(stride, buffer);
        std::uint64_t needed = static_cast<std::uint64_t>(h_.fileStride) * (h_.height - 1) +
                               RowBytes(format_, h_.width);
        if (needed > b.size() - h_.dataOffset)
            return Bad("the pixel data end early", WINCODEC_ERR_BADIMAGE);
        const std::size_t rowBytes = RowBytes(format_, h_.width);
        for (std::uint32_t y = 0; y < h_.height; ++y) {
            std::uint32_t fileRow = h_.topDown ? y : h_.height - 1 - y;
            std::memcpy(buffer + static_cast<std::size_t>(y) * stride,
                        &b[h_.dataOffset + static_cast<std::size_t>(fileRow) * h_.fileStride], rowBytes);
        }
        return S_OK;
    }

private:
    HRESULT Bad(const char* reason, HRESULT hr = WINCODEC_ERR_BADHEADER) const
    {
        ReportCodecError(Container::Bmp, "%s", reason);
        return hr;
    }

    PixelFormat ChooseLayout() const
    {
        const std::uint32_t c = h_.compression;
        switch (h_.bits) {
        case 1: return c == kRgb ? PixelFormat::Format1bppIndexed : PixelFormat::Null;
        case 4: return c == kRgb || c == kRle4 ? PixelFormat::Format4bppIndexed : PixelFormat::Null;
        case 8: return c == kRgb || c == kRle8 ? PixelFormat::Format8bppIndexed : PixelFormat::Null;
        case 16:
            if (h_.masks[0] == 0x7C00 && h_.masks[1] == 0x03E0 && h_.masks[2] == 0x001F)
                return PixelFormat::Format16bppBGR555;
            if (h_.masks[0] == 0xF800 && h_.masks[1] == 0x07E0 && h_.masks[2] == 0x001F)
                return PixelFormat::Format16bppBGR565;
            return PixelFormat::Null;
        case 24: return c == kRgb ? PixelFormat::Format24bppBGR : PixelFormat::Null;
        case 32:
            if (c == kRgb)
                return PixelFormat::Format32bppBGR;
            if (h_.masks[0] == 0x00FF0000 && h_.masks[1] == 0x0000FF00 && h_.masks[2] == 0x000000FF)
                return h_.masks[3] == 0xFF000000u ? PixelFormat::Format32bppBGRA : PixelFormat::Format32bppBGR;
            return PixelFormat::Null;
        default: return PixelFormat::Null;
        }
    }

    // Run-length coded rows: pixels a run skips stay index 0; data that breaks off is damage.
    HRESULT DecodeRle(std::uint32_t stride, std::uint8_t* buffer) const
    {
        const auto& b = *bytes_;
        const bool four = h_.compression == kRle4;
        const std::size_t rowBytes = RowBytes(format_, h_.width);
        for (std::uint32_t y = 0; y < h_.height; ++y)
            std::memset(buffer + static_cast<std::size_t>(y) * stride, 0, rowBytes);
        auto put = [&](std::uint32_t x, std::uint32_t fileRow, std::uint8_t index) {
            if (x >= h_.width || fileRow >= h_.height)
                return;
            std::uint32_t y = h_.topDown ? fileRow : h_.height - 1 - fileRow;
            std::uint8_t* row = buffer + static_cast<std::size_t>(y) * stride;
            if (four)
                row[x / 2] = static_cast<std::uint8_t>(
                    x % 2 ? (row[x / 2] & 0xF0) | (index & 0x0F) : (row[x / 2] & 0x0F) | index << 4);
            else
                row[x] = index;
        };
        std::size_t at = h_.dataOffset;
        std::uint32_t x = 0, row = 0;
        while (true) {
            if (at + 2 > b.size())
                return Bad("the coded pixel data end early", WINCODEC_ERR_BADIMAGE);
            std::uint8_t count = b[at], value = b[at + 1];
            at += 2;
            if (count > 0) {
                for (std::uint32_t i = 0; i < count; ++i, ++x)
                    put(x, row, four ? (i % 2 ? value & 0x0F : value >> 4) : value);
                continue;
            }
            if (value == 0) { // end of line
                x = 0;
                ++row;
            } else if (value == 1) { // end of picture
                return S_OK;
            } else if (value == 2) { // move
                if (at + 2 > b.size())
                    return Bad("the coded pixel data end early", WINCODEC_ERR_BADIMAGE);
                x += b[at];
                row += b[at + 1];
                at += 2;
            } else { // a literal run of `value` pixels, padded to 16 bits
                std::size_t bytes = four ? (value + 1u) / 2 : value;
                if (at + bytes > b.size())
                    return Bad("the coded pixel data end early", WINCODEC_ERR_BADIMAGE);
                for (std::uint32_t i = 0; i < value; ++i, ++x) {
                    std::uint8_t byte = b[at + (four ? i / 2 : i)];
                    put(x, row, four ? (i % 2 ? byte & 0x0F : byte >> 4) : byte);
                }
                at += (bytes + 1) & ~std::size_t{1};
            }
            if (row >= h_.height)
                return S_OK;
        }
    }

    Bytes bytes_;
    Header h_;
};

// ---- Writing ---------------------------------------------------------------------------

class BmpFrameEncoder : public FrameEncoderBase {
public:
    explicit BmpFrameEncoder(OutputStream& stream) : FrameEncoderBase(Container::Bmp, stream) {}

protected:
    PixelFormat ChooseLayout(PixelFormat wanted) const override
    {
        switch (wanted) {
        case PixelFormat::Format8bppGray: case PixelFormat::Format24bppBGR: case PixelFormat::Format32bppBGR:
        case PixelFormat::Format32bppBGRA:
            return wanted;
        default: return PixelFormat::Format24bppBGR;
        }
    }

    HRESULT BeginRows() override
    {
        const bool alpha = format_ == PixelFormat::Format32bppBGRA;
        const std::uint32_t infoSize = alpha ? 124 : 40;
        const std::uint16_t bits = static_cast<std::uint16_t>(BitsPerPixel(format_));
        const std::uint32_t paletteSize = format_ == PixelFormat::Format8bppGray ? 256 * 4 : 0;
        fileStride_ = ((static_cast<std::size_t>(width_) * bits + 31) / 32) * 4;
        dataOffset_ = 14 + infoSize + paletteSize;
        std::uint64_t fileSize = dataOffset_ + static_cast<std::uint64_t>(fileStride_) * height_;
        if (fileSize > 0xFFFFFFFFu) {
            ReportCodecError(Container::Bmp, "a BMP file cannot hold %ux%u pixels", width_, height_);
            return WINCODEC_ERR_VALUEOUTOFRANGE;
        }
        std::vector<std::uint8_t> head(dataOffset_, 0);
        head[0] = 'B';
        head[1] = 'M';
        Put32(&head[2], static_cast<std::uint32_t>(fileSize));
        Put32(&head[10], dataOffset_);
        std::uint8_t* info = &head[14];
        Put32(info, infoSize);
        Put32(info + 4, width_);
        Put32(info + 8, height_); // positive: bottom-up rows
        Put16(info + 12, 1);
        Put16(info + 14, bits);
        Put32(info + 16, alpha ? kBitfields : kRgb);
        Put32(info + 20, static_cast<std::uint32_t>(fileStride_ * height_));
        Put32(info + 24, static_cast<std::uint32_t>(std::lround(dpiX_ / 0.0254)));
        Put32(info + 28, static_cast<std::uint32_t>(std::lround(dpiY_ / 0.0254)));
        if (paletteSize) {
            Put32(info + 32, 256);
            for (std::uint32_t i = 0; i < 256; ++i)
                Put32(&head[14 + infoSize + 4 * i], i << 16 | i << 8 | i);
        }
        if (alpha) {
            Put32(info + 40, 0x00FF0000);
            Put32(info + 44, 0x0000FF00);
            Put32(info + 48, 0x000000FF);
            Put32(info + 52, 0xFF000000);
            Put32(info + 56, 0x73524742); // 'sRGB'
            Put32(info + 108, 4);         // LCS_GM_IMAGES
        }
        if (!stream_.Write(head.data(), head.size()))
            return StreamFailed();
        return S_OK;
    }

    HRESULT WriteRows(std::uint32_t lineCount, std::uint32_t stride,
                      const std::uint8_t* pixels) override
    {
        const std::size_t rowBytes = RowBytes(format_, width_);
        static const std::uint8_t padding[4] = {0, 0, 0, 0};
        for (std::uint32_t i = 0; i < lineCount; ++i) {
            std::uint32_t y = rowsWritten_ + i;
            std::uint64_t at = dataOffset_ + static_cast<std::uint64_t>(height_ - 1 - y) * fileStride_;
            if (!stream_.Seek(at) ||
                !stream_.Write(pixels + static_cast<std::size_t>(i) * stride, rowBytes) ||
                !stream_.Write(padding, fileStride_ - rowBytes))
                return StreamFailed();
        }
        return S_OK;
    }

    HRESULT Finish() override
    {
        return stream_.Seek(dataOffset_ + static_cast<std::uint64_t>(fileStride_) * height_)
                   ? S_OK
                   : StreamFailed();
    }

private:
    HRESULT StreamFailed()
    {
        ReportCodecError(Container::Bmp, "the stream refused the data");
        return WINCODEC_ERR_STREAMREAD;
    }

    std::size_t fileStride_ = 0;
    std::uint32_t dataOffset_ = 0;
};

} // namespace

HRESULT OpenBmpDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder)
{
    static const std::uint8_t signature[] = {'B', 'M'};
    if (!HasSignature(bytes, signature, sizeof(signature)))
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    decoder = std::make_unique<SingleFrameDecoder<BmpFrame, Container::Bmp>>(std::move(bytes));
    return S_OK;
}

std::unique_ptr<ImageEncoder> NewBmpEncoder()
{
    return std::make_unique<SingleFrameEncoder<BmpFrameEncoder, Container::Bmp>>();
}

} // namespace platform::codecs
