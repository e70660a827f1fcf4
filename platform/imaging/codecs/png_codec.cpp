// PNG on libpng. Files report the layout they hold (grey, palette, 8 or 16-bit colour,
// with or without alpha); a transparent colour (tRNS) of a grey or colour file becomes an
// alpha channel, a palette's transparency its entries' alpha. libpng's warnings, among them
// the one for a known-incorrect sRGB profile, never fail a file. libpng reports errors by
// longjmp: functions that set the jump point keep only trivially destructible locals.
#include <csetjmp>
#include <cmath>

#include <png.h>

#include "platform/imaging/codecs/codec_internal.h"

namespace platform::codecs {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position;
    char message[256];
};

void ReadData(png_structp png, png_bytep data, png_size_t size)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (size > reader->bytes->size() - reader->position)
        png_error(png, "the file ends early");
    std::memcpy(data, reader->bytes->data() + reader->position, size);
    reader->position += size;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof(reader->message), "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Tolerate(png_structp png)
{
    png_set_benign_errors(png, 1);
#ifdef PNG_SKIP_sRGB_CHECK_PROFILE
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
#endif
}

struct Facts {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    bool hasTrns = false;
    std::vector<std::uint32_t> palette;
    double dpiX = 96.0, dpiY = 96.0;
    std::vector<std::uint8_t> icc;
    MetadataBlocks metadata;
};

void CollectFacts(png_structp png, png_infop info, Facts& facts)
{
    png_uint_32 w = 0, h = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
    facts.width = w;
    facts.height = h;
    facts.bitDepth = depth;
    facts.colorType = color;
    facts.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (color == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colors = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colors, &count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (facts.hasTrns)
            png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
        for (int i = 0; i < count; ++i) {
            std::uint32_t a = i < alphaCount ? alpha[i] : 255;
            facts.palette.push_back(a << 24 | static_cast<std::uint32_t>(colors[i].red) << 16 |
                                    static_cast<std::uint32_t>(colors[i].green) << 8 | colors[i].blue);
        }
    }
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER && rx && ry) {
        facts.dpiX = rx * 0.0254;
        facts.dpiY = ry * 0.0254;
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) && profile)
        facts.icc.assign(profile, profile + profileSize);
#ifdef PNG_eXIf_SUPPORTED
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) && exif)
        facts.metadata.exif.assign(exif, exif + exifSize);
#endif
    png_textp texts = nullptr;
    int textCount = 0;
    png_get_text(png, info, &texts, &textCount);
    for (int i = 0; i < textCount; ++i) {
        if (std::strcmp(texts[i].key, kXmpKeyword) == 0 && texts[i].text) {
            std::size_t length = texts[i].itxt_length ? texts[i].itxt_length : texts[i].text_length;
            facts.metadata.xmp.assign(texts[i].text, texts[i].text + length);
        }
    }
}

PixelFormat LayoutOf(const Facts& f)
{
    bool wide = f.bitDepth == 16;
    switch (f.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        if (f.hasTrns)
            return wide ? PixelFormat::Format64bppRGBA : PixelFormat::Format32bppBGRA;
        switch (f.bitDepth) {
        case 1: return PixelFormat::FormatBlackWhite;
        case 2: return PixelFormat::Format2bppGray;
        case 4: return PixelFormat::Format4bppGray;
        case 8: return PixelFormat::Format8bppGray;
        default: return PixelFormat::Format16bppGray;
        }
    case PNG_COLOR_TYPE_PALETTE:
        switch (f.bitDepth) {
        case 1: return PixelFormat::Format1bppIndexed;
        case 2: return PixelFormat::Format2bppIndexed;
        case 4: return PixelFormat::Format4bppIndexed;
        default: return PixelFormat::Format8bppIndexed;
        }
    case PNG_COLOR_TYPE_RGB:
        if (f.hasTrns)
            return wide ? PixelFormat::Format64bppRGBA : PixelFormat::Format32bppBGRA;
        return wide ? PixelFormat::Format48bppRGB : PixelFormat::Format24bppBGR;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return wide ? PixelFormat::Format64bppRGBA : PixelFormat::Format32bppBGRA;
    }
    return PixelFormat::Null;
}

// Reads the header into `facts`, or, given rows, every row in the layout LayoutOf gives.
bool ReadPng(const std::vector<std::uint8_t>& bytes, Reader& reader, Facts* facts, PixelFormat layout,
             png_bytep* rows)
{
    reader = Reader{&bytes, 0, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Tolerate(png);
    png_set_read_fn(png, &reader, ReadData);
    png_read_info(png, info);
    if (facts) {
        CollectFacts(png, info, *facts);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    int color = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    bool paletted = color == PNG_COLOR_TYPE_PALETTE;
    if (!paletted && png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_tRNS_to_alpha(png);
    }
    if (!paletted && (color & PNG_COLOR_MASK_COLOR) == 0 &&
        (layout == PixelFormat::Format32bppBGRA || layout == PixelFormat::Format64bppRGBA))
        png_set_gray_to_rgb(png);
    if (depth == 16)
        png_set_swap(png); // samples are stored big-endian
    if (layout == PixelFormat::Format24bppBGR || layout == PixelFormat::Format32bppBGRA)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

class PngFrame : public FrameDecoder {
public:
    explicit PngFrame(Bytes bytes) : FrameDecoder(Container::Png, bytes), bytes_(std::move(bytes)) {}

    HRESULT Open()
    {
        Reader reader;
        Facts facts;
        if (!ReadPng(*bytes_, reader, &facts, PixelFormat::Null, nullptr)) {
            ReportCodecError(Container::Png, "%s", reader.message[0] ? reader.message : "no memory");
            return WINCODEC_ERR_BADHEADER;
        }
        width_ = facts.width;
        height_ = facts.height;
        format_ = LayoutOf(facts);
        palette_ = std::move(facts.palette);
        PadPalette(palette_, format_);
        dpiX_ = facts.dpiX;
        dpiY_ = facts.dpiY;
        color_.iccProfile = std::move(facts.icc);
        metadata_ = std::move(facts.metadata);
        return S_OK;
    }

protected:
    HRESULT DecodeAll(std::uint32_t stride, std::uint8_t* buffer) const override
    {
        std::vector<png_bytep> rows(height_);
        for (std::uint32_t y = 0; y < height_; ++y)
            rows[y] = buffer + static_cast<std::size_t>(y) * stride;
        Reader reader;
        if (!ReadPng(*bytes_, reader, nullptr, format_, rows.data())) {
            ReportCodecError(Container::Png, "%s", reader.message[0] ? reader.message : "no memory");
            return WINCODEC_ERR_BADIMAGE;
        }
        return S_OK;
    }

private:
    Bytes bytes_;
};

// ---- Encoding --------------------------------------------------------------------------

struct Writer {
    OutputStream* stream;
    bool failed;
    char message[256];
};

void WriteData(png_structp png, png_bytep data, png_size_t size)
{
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    if (!writer->stream->Write(data, size)) {
        writer->failed = true;
        png_error(png, "the stream refused the data");
    }
}

void FlushData(png_structp) {}

void OnWriteError(png_structp png, png_const_charp message)
{
    auto* writer = static_cast<Writer*>(png_get_error_ptr(png));
    std::snprintf(writer->message, sizeof(writer->message), "%s", message);
    png_longjmp(png, 1);
}

class PngFrameEncoder : public FrameEncoderBase {
public:
    explicit PngFrameEncoder(OutputStream& stream) : FrameEncoderBase(Container::Png, stream)
    {
        writer_ = Writer{&stream, false, {0}};
    }
    ~PngFrameEncoder() override
    {
        if (png_)
            png_destroy_write_struct(&png_, &info_);
    }

protected:
    PixelFormat ChooseLayout(PixelFormat wanted) const override
    {
        switch (wanted) {
        case PixelFormat::Format8bppGray: case PixelFormat::Format16bppGray: case PixelFormat::Format24bppBGR:
        case PixelFormat::Format32bppBGRA: case PixelFormat::Format48bppRGB: case PixelFormat::Format64bppRGBA:
            return wanted;
        case PixelFormat::Format32bppRGBA: return PixelFormat::Format32bppBGRA;
        case PixelFormat::Format48bppBGR: return PixelFormat::Format48bppRGB;
        case PixelFormat::Format64bppBGRA: return PixelFormat::Format64bppRGBA;
        default: return PixelFormat::Format24bppBGR;
        }
    }

    HRESULT BeginRows() override
    {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer_, OnWriteError, OnWarning);
        if (!png_)
            return E_OUTOFMEMORY;
        info_ = png_create_info_struct(png_);
        if (!info_)
            return E_OUTOFMEMORY;
        if (setjmp(png_jmpbuf(png_)))
            return Fail();
        Tolerate(png_);
        png_set_write_fn(png_, &writer_, WriteData, FlushData);
        int color = PNG_COLOR_TYPE_RGB, depth = 8;
        switch (format_) {
        case PixelFormat::Format8bppGray: color = PNG_COLOR_TYPE_GRAY; break;
        case PixelFormat::Format16bppGray: color = PNG_COLOR_TYPE_GRAY; depth = 16; break;
        case PixelFormat::Format32bppBGRA: color = PNG_COLOR_TYPE_RGB_ALPHA; break;
        case PixelFormat::Format48bppRGB: depth = 16; break;
        case PixelFormat::Format64bppRGBA: color = PNG_COLOR_TYPE_RGB_ALPHA; depth = 16; break;
        default: break;
        }
        png_set_IHDR(png_, info_, width_, height_, depth, color, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        auto perMetre = [](double dpi) {
            return static_cast<png_uint_32>(std::lround(dpi / 0.0254));
        };
        png_set_pHYs(png_, info_, perMetre(dpiX_), perMetre(dpiY_), PNG_RESOLUTION_METER);
        if (!icc_.empty())
            png_set_iCCP(png_, info_, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, icc_.data(),
                         static_cast<png_uint_32>(icc_.size()));
        png_write_info(png_, info_);
        if (depth == 16)
            png_set_swap(png_);
        if (format_ == PixelFormat::Format24bppBGR || format_ == PixelFormat::Format32bppBGRA)
            png_set_bgr(png_);
        return S_OK;
    }

    HRESULT WriteRows(std::uint32_t lineCount, std::uint32_t stride,
                      const std::uint8_t* pixels) override
    {
        if (setjmp(png_jmpbuf(png_)))
            return Fail();
        for (std::uint32_t i = 0; i < lineCount; ++i)
            png_write_row(png_, pixels + static_cast<std::size_t>(i) * stride);
        return S_OK;
    }

    HRESULT Finish() override
    {
        if (setjmp(png_jmpbuf(png_)))
            return Fail();
        png_write_end(png_, info_);
        return S_OK;
    }

private:
    HRESULT Fail()
    {
        ReportCodecError(Container::Png, "%s", writer_.message);
        return writer_.failed ? WINCODEC_ERR_STREAMREAD : WINCODEC_ERR_GENERIC_ERROR;
    }

    Writer writer_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

} // namespace

bool PngHoldsMetadataChunks(const std::uint8_t* file, std::size_t size)
{
    if (size < sizeof(kPngSignature) || std::memcmp(file, kPngSignature, sizeof(kPngSignature)) != 0)
        return false;
    // Chunks: a 4-byte length, a 4-byte type, the data, a 4-byte check.
    for (std::size_t pos = sizeof(kPngSignature); size - pos >= 12;) {
        const std::size_t length = std::size_t{file[pos]} << 24 | std::size_t{file[pos + 1]} << 16 |
                                   std::size_t{file[pos + 2]} << 8 | file[pos + 3];
        const std::uint8_t* type = file + pos + 4;
        for (const char* metadata : {"tEXt", "zTXt", "iTXt", "eXIf"})
            if (std::memcmp(type, metadata, 4) == 0)
                return true;
        if (std::memcmp(type, "IEND", 4) == 0 || length > size - pos - 12)
            return false;
        pos += 12 + length;
    }
    return false;
}

HRESULT OpenPngDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder)
{
    if (!HasSignature(bytes, kPngSignature, sizeof(kPngSignature)))
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    decoder = std::make_unique<SingleFrameDecoder<PngFrame, Container::Png>>(std::move(bytes));
    return S_OK;
}

std::unique_ptr<ImageEncoder> NewPngEncoder()
{
    return std::make_unique<SingleFrameEncoder<PngFrameEncoder, Container::Png>>();
}

// No user limits are set here, so the library's own hold for writing and for reading.
std::uint32_t PngMaxSide() { return static_cast<std::uint32_t>(PNG_USER_WIDTH_MAX); }

} // namespace platform::codecs
