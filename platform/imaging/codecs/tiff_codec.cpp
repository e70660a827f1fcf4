// TIFF on libtiff. Each full-size directory is a frame; the first reduced-image directory
// is the thumbnail. Frames report the layout their samples have: grey 1 to 16 bits and
// float, palettes, 8/16-bit and float colour with straight or premultiplied alpha. Strips
// and tiles, one or separate planes, are read the same way: a file row in the file's
// sample order first, then turned into the reported layout. YCbCr and other encodings
// libtiff can only give as RGBA are read through its RGBA reader. The directory itself is
// the metadata carrier of a TIFF: only the XMP packet and the IPTC record are handed over
// as blocks here, the metadata layer reads the rest from the file.
#include <algorithm>
#include <cmath>
#include <cstdarg>

#include <tiffio.h>

#include "platform/imaging/codecs/codec_internal.h"
#include "platform/imaging/metadata/tiff_file_metadata.h"

namespace platform::codecs {

namespace {

// ---- Memory and stream procedures ----------------------------------------------------

struct Handle {
    const std::vector<std::uint8_t>* bytes = nullptr; // reading
    OutputStream* stream = nullptr;                    // writing
    std::uint64_t position = 0;
    std::string message;
};

tmsize_t ReadProc(thandle_t h, void* data, tmsize_t size)
{
    auto* handle = static_cast<Handle*>(h);
    if (handle->stream)
        return static_cast<tmsize_t>(handle->stream->Read(data, static_cast<std::size_t>(size)));
    const auto& bytes = *handle->bytes;
    if (size < 0 || handle->position >= bytes.size())
        return 0;
    std::size_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size),
                                            bytes.size() - handle->position);
    std::memcpy(data, bytes.data() + handle->position, n);
    handle->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t h, void* data, tmsize_t size)
{
    auto* handle = static_cast<Handle*>(h);
    if (!handle->stream || size < 0 || !handle->stream->Write(data, static_cast<std::size_t>(size)))
        return -1;
    return size;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    auto* handle = static_cast<Handle*>(h);
    std::uint64_t size = handle->stream ? handle->stream->Size() : handle->bytes->size();
    std::uint64_t here = handle->stream ? handle->stream->Tell() : handle->position;
    std::uint64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? here + offset
                                                                            : size + offset;
    if (handle->stream) {
        // Seeking past the end of a file being written leaves a gap of zeros.
        if (target > size) {
            handle->stream->Seek(size);
            std::vector<std::uint8_t> zeros(static_cast<std::size_t>(target - size), 0);
            if (!handle->stream->Write(zeros.data(), zeros.size()))
                return static_cast<toff_t>(-1);
        }
        return handle->stream->Seek(target) ? target : static_cast<toff_t>(-1);
    }
    handle->position = target;
    return target;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t h)
{
    auto* handle = static_cast<Handle*>(h);
    return handle->stream ? handle->stream->Size() : handle->bytes->size();
}

int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* handle = static_cast<Handle*>(user);
    if (handle->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        handle->message = module ? std::string(module) + ": " + text : std::string(text);
    }
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* OpenTiff(Handle& handle, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &handle);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &handle);
    TIFF* tif = TIFFClientOpenExt("tiff", mode, &handle, ReadProc, WriteProc, SeekProc, CloseProc,
                                  SizeProc, NoMap, NoUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// ---- Reading ---------------------------------------------------------------------------

// How a file row becomes a row of the reported layout.
enum class RowTurn { Copy, Invert, SwapRedBlue, GreyAlphaTo8, GreyAlphaTo16 };

struct Directory {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, samples = 0, format = SAMPLEFORMAT_UINT, photometric = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    bool tiled = false;
    bool rgbaReader = false; // read through libtiff's RGBA reader
    RowTurn turn = RowTurn::Copy;
};

PixelFormat ChooseReadLayout(TIFF* tif, Directory& d)
{
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    bool premultiplied = extraCount > 0 && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    bool isFloat = d.format == SAMPLEFORMAT_IEEEFP;
    bool isUint = d.format == SAMPLEFORMAT_UINT;
    if (isFloat && d.bits != 32)
        return PixelFormat::Null;
    if (!isFloat && !isUint)
        return PixelFormat::Null;

    switch (d.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (d.photometric == PHOTOMETRIC_MINISWHITE)
            d.turn = RowTurn::Invert;
        if (d.samples == 1) {
            if (isFloat)
                return PixelFormat::Format32bppGrayFloat;
            switch (d.bits) {
            case 1: return PixelFormat::FormatBlackWhite;
            case 2: return PixelFormat::Format2bppGray;
            case 4: return PixelFormat::Format4bppGray;
            case 8: return PixelFormat::Format8bppGray;
            case 16: return PixelFormat::Format16bppGray;
            default: return PixelFormat::Null;
            }
        }
        if (d.samples == 2 && isUint && d.photometric == PHOTOMETRIC_MINISBLACK && extraCount == 1) {
            if (d.bits == 8) {
                d.turn = RowTurn::GreyAlphaTo8;
                return premultiplied ? PixelFormat::Format32bppPBGRA : PixelFormat::Format32bppBGRA;
            }
            if (d.bits == 16) {
                d.turn = RowTurn::GreyAlphaTo16;
                return premultiplied ? PixelFormat::Format64bppPRGBA : PixelFormat::Format64bppRGBA;
            }
        }
        return PixelFormat::Null;
    case PHOTOMETRIC_PALETTE:
        if (d.samples != 1 || !isUint)
            return PixelFormat::Null;
        switch (d.bits) {
        case 1: return PixelFormat::Format1bppIndexed;
        case 2: return PixelFormat::Format2bppIndexed;
        case 4: return PixelFormat::Format4bppIndexed;
        case 8: return PixelFormat::Format8bppIndexed;
        default: return PixelFormat::Null;
        }
    case PHOTOMETRIC_RGB:
        if (d.samples == 3) {
            if (isFloat)
                return PixelFormat::Format96bppRGBFloat;
            if (d.bits == 8) {
                d.turn = RowTurn::SwapRedBlue;
                return PixelFormat::Format24bppBGR;
            }
            return d.bits == 16 ? PixelFormat::Format48bppRGB : PixelFormat::Null;
        }
        if (d.samples == 4 && extraCount == 1) {
            if (isFloat)
                return premultiplied ? PixelFormat::Format128bppPRGBAFloat : PixelFormat::Format128bppRGBAFloat;
            if (d.bits == 8) {
                d.turn = RowTurn::SwapRedBlue;
                return premultiplied ? PixelFormat::Format32bppPBGRA : PixelFormat::Format32bppBGRA;
            }
            if (d.bits == 16)
                return premultiplied ? PixelFormat::Format64bppPRGBA : PixelFormat::Format64bppRGBA;
        }
        return PixelFormat::Null;
    case PHOTOMETRIC_SEPARATED:
        if (d.samples == 4 && isUint)
            return d.bits == 8 ? PixelFormat::Format32bppCMYK : d.bits == 16 ? PixelFormat::Null
                                                                   : PixelFormat::Null;
        return PixelFormat::Null;
    default:
        break;
    }
    // YCbCr, CIE Lab and the like: libtiff turns them into 8-bit RGBA when it can.
    char reason[1024];
    if (TIFFRGBAImageOK(tif, reason)) {
        d.rgbaReader = true;
        return PixelFormat::Format32bppBGRA;
    }
    return PixelFormat::Null;
}

TiffCompression CompressionOf(std::uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return TiffCompression::None;
    case COMPRESSION_LZW: return TiffCompression::Lzw;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return TiffCompression::Zip;
    default: return TiffCompression::Other;
    }
}

void TurnRow(const Directory& d, PixelFormat layout, const std::uint8_t* in, std::uint8_t* out,
             std::size_t fileRowBytes)
{
    const std::uint32_t w = d.width;
    switch (d.turn) {
    case RowTurn::Copy:
        std::memcpy(out, in, fileRowBytes);
        break;
    case RowTurn::Invert:
        if (d.bits == 16) {
            auto* o = reinterpret_cast<std::uint16_t*>(out);
            const auto* i16 = reinterpret_cast<const std::uint16_t*>(in);
            for (std::uint32_t x = 0; x < w; ++x)
                o[x] = static_cast<std::uint16_t>(65535 - i16[x]);
        } else if (d.format == SAMPLEFORMAT_IEEEFP) {
            auto* o = reinterpret_cast<float*>(out);
            const auto* f = reinterpret_cast<const float*>(in);
            for (std::uint32_t x = 0; x < w; ++x)
                o[x] = 1.0f - f[x];
        } else {
            for (std::size_t b = 0; b < fileRowBytes; ++b)
                out[b] = static_cast<std::uint8_t>(~in[b]);
        }
        break;
    case RowTurn::SwapRedBlue: {
        const std::size_t step = BitsPerPixel(layout) / 8;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* s = in + x * step;
            std::uint8_t* t = out + x * step;
            t[0] = s[2];
            t[1] = s[1];
            t[2] = s[0];
            if (step == 4)
                t[3] = s[3];
        }
        break;
    }
    case RowTurn::GreyAlphaTo8:
        for (std::uint32_t x = 0; x < w; ++x) {
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[2 * x];
            out[4 * x + 3] = in[2 * x + 1];
        }
        break;
    case RowTurn::GreyAlphaTo16: {
        const auto* s = reinterpret_cast<const std::uint16_t*>(in);
        auto* t = reinterpret_cast<std::uint16_t*>(out);
        for (std::uint32_t x = 0; x < w; ++x) {
            t[4 * x] = t[4 * x + 1] = t[4 * x + 2] = s[2 * x];
            t[4 * x + 3] = s[2 * x + 1];
        }
        break;
    }
    }
}

// Reads the whole directory's rows in file sample order (planes interleaved) and hands
// each one to `emit`. False on any read failure.
template <typename Emit>
bool ReadFileRows(TIFF* tif, const Directory& d, Emit emit)
{
    const std::size_t sampleBytes = d.bits / 8;
    const std::size_t fileRowBytes = (static_cast<std::size_t>(d.width) * d.samples * d.bits + 7) / 8;
    std::vector<std::uint8_t> row(fileRowBytes);
    if (!d.tiled) {
        std::uint32_t rowsPerStrip = d.height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, d.height);
        const std::uint16_t planes = d.planar == PLANARCONFIG_SEPARATE ? d.samples : 1;
        const std::size_t planeRowBytes =
            planes > 1 ? (static_cast<std::size_t>(d.width) * d.bits + 7) / 8 : fileRowBytes;
        std::vector<std::vector<std::uint8_t>> strips(planes,
                                                      std::vector<std::uint8_t>(planeRowBytes * rowsPerStrip));
        for (std::uint32_t y0 = 0; y0 < d.height; y0 += rowsPerStrip) {
            std::uint32_t rows = std::min(rowsPerStrip, d.height - y0);
            for (std::uint16_t p = 0; p < planes; ++p) {
                tstrip_t strip = TIFFComputeStrip(tif, y0, p);
                tmsize_t want = static_cast<tmsize_t>(planeRowBytes * rows);
                if (TIFFReadEncodedStrip(tif, strip, strips[p].data(), want) < want)
                    return false;
            }
            for (std::uint32_t r = 0; r < rows; ++r) {
                if (planes == 1) {
                    emit(y0 + r, strips[0].data() + r * planeRowBytes);
                    continue;
                }
                if (d.bits < 8)
                    return false; // sub-byte samples in separate planes: not met in practice
                for (std::uint32_t x = 0; x < d.width; ++x)
                    for (std::uint16_t p = 0; p < planes; ++p)
                        std::memcpy(&row[(static_cast<std::size_t>(x) * planes + p) * sampleBytes],
                                    &strips[p][r * planeRowBytes + x * sampleBytes], sampleBytes);
                emit(y0 + r, row.data());
            }
        }
        return true;
    }
    if (d.planar != PLANARCONFIG_CONTIG || d.bits < 8)
        return false;
    std::uint32_t tileW = 0, tileH = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH);
    if (tileW == 0 || tileH == 0)
        return false;
    const std::size_t pixelBytes = sampleBytes * d.samples;
    const std::size_t tileRowBytes = tileW * pixelBytes;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tif)));
    std::vector<std::uint8_t> band(fileRowBytes * tileH);
    for (std::uint32_t y0 = 0; y0 < d.height; y0 += tileH) {
        std::uint32_t rows = std::min(tileH, d.height - y0);
        for (std::uint32_t x0 = 0; x0 < d.width; x0 += tileW) {
            if (tile.size() < tileRowBytes * tileH ||
                TIFFReadTile(tif, tile.data(), x0, y0, 0, 0) < 0)
                return false;
            std::size_t cols = std::min(tileW, d.width - x0);
            for (std::uint32_t r = 0; r < rows; ++r)
                std::memcpy(&band[r * fileRowBytes + x0 * pixelBytes], &tile[r * tileRowBytes],
                            cols * pixelBytes);
        }
        for (std::uint32_t r = 0; r < rows; ++r)
            emit(y0 + r, band.data() + r * fileRowBytes);
    }
    return true;
}

class TiffFrame : public FrameDecoder {
public:
    TiffFrame(Bytes bytes, tdir_t directory)
        : FrameDecoder(Container::Tiff, bytes), bytes_(std::move(bytes)), directory_(directory) {}

    // `thumbnailDirectory` is the reduced-image directory's index, or -1 for none.
    HRESULT Open(long thumbnailDirectory)
    {
        thumbnailDirectory_ = thumbnailDirectory;
        Handle handle;
        handle.bytes = bytes_.get();
        TiffPtr tif(OpenTiff(handle, "rm"));
        if (!tif || !TIFFSetDirectory(tif.get(), directory_)) {
            ReportCodecError(Container::Tiff, "%s", handle.message.c_str());
            return WINCODEC_ERR_BADHEADER;
        }
        TIFF* t = tif.get();
        directoryOffset_ = TIFFCurrentDirOffset(t);
        Directory& d = dir_;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &d.width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &d.height);
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &d.bits);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &d.samples);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &d.format);
        TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &d.planar);
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &d.compression);
        if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &d.photometric))
            d.photometric = d.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
        d.tiled = TIFFIsTiled(t) != 0;
        if (d.width == 0 || d.height == 0 || d.samples == 0) {
            ReportCodecError(Container::Tiff, "a directory without a size");
            return WINCODEC_ERR_BADHEADER;
        }
        width_ = d.width;
        height_ = d.height;
        if (d.photometric == PHOTOMETRIC_YCBCR && d.compression == COMPRESSION_JPEG &&
            d.bits == 8 && d.samples == 3) {
            // libtiff's JPEG codec turns these into plain RGB rows.
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            d.photometric = PHOTOMETRIC_RGB;
            ycbcrAsRgb_ = true;
        }
        format_ = ChooseReadLayout(t, d);
        compression_ = CompressionOf(d.compression);
        ReadPalette(t);
        ReadResolution(t);
        std::uint32_t size = 0;
        void* data = nullptr;
        if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &size, &data) && data && size)
            color_.iccProfile.assign(static_cast<std::uint8_t*>(data),
                                     static_cast<std::uint8_t*>(data) + size);
        if (TIFFGetField(t, TIFFTAG_XMLPACKET, &size, &data) && data && size)
            metadata_.xmp.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        if (TIFFGetField(t, TIFFTAG_RICHTIFFIPTC, &size, &data) && data && size) {
            // Counted in the elements libtiff keeps it as: longs in older versions, bytes now.
            const TIFFField* field = TIFFFieldWithTag(t, TIFFTAG_RICHTIFFIPTC);
            const int element = field ? TIFFFieldSetGetSize(field) : 4;
            metadata_.iptc.assign(static_cast<std::uint8_t*>(data),
                                  static_cast<std::uint8_t*>(data) + std::size_t(size) * (element > 0 ? element : 1));
        }
        return S_OK;
    }

    HRESULT GetThumbnail(std::unique_ptr<FrameDecoder>& thumbnail) override
    {
        thumbnail.reset();
        if (thumbnailDirectory_ < 0)
            return WINCODEC_ERR_CODECNOTHUMBNAIL;
        auto frame = std::make_unique<TiffFrame>(bytes_, static_cast<tdir_t>(thumbnailDirectory_));
        HRESULT hr = frame->Open(-1);
        if (Succeeded(hr))
            hr = CheckFrameLimits(*frame);
        if (Succeeded(hr))
            thumbnail = std::move(frame);
        return hr;
    }

protected:
    HRESULT DecodeAll(std::uint32_t stride, std::uint8_t* buffer) const override
    {
        if (format_ == PixelFormat::Null || format_ == PixelFormat::Format32bppCMYK ||
            format_ == PixelFormat::Null)
            return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        Handle handle;
        handle.bytes = bytes_.get();
        TiffPtr tif(OpenTiff(handle, "rm"));
        bool ok = tif && TIFFSetDirectory(tif.get(), directory_);
        if (ok && ycbcrAsRgb_)
            TIFFSetField(tif.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        if (ok && dir_.rgbaReader) {
            ok = ReadThroughRgba(tif.get(), stride, buffer);
        } else if (ok) {
            const std::size_t fileRowBytes =
                (static_cast<std::size_t>(dir_.width) * dir_.samples * dir_.bits + 7) / 8;
            ok = ReadFileRows(tif.get(), dir_, [&](std::uint32_t y, const std::uint8_t* row) {
                TurnRow(dir_, format_, row, buffer + static_cast<std::size_t>(y) * stride, fileRowBytes);
            });
        }
        if (!ok) {
            ReportCodecError(Container::Tiff, "%s",
                             handle.message.empty() ? "the image data cannot be read"
                                                    : handle.message.c_str());
            return WINCODEC_ERR_BADIMAGE;
        }
        return S_OK;
    }

private:
    void ReadPalette(TIFF* t)
    {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (dir_.photometric == PHOTOMETRIC_PALETTE && dir_.bits <= 8 &&
            TIFFGetField(t, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            std::size_t entries = std::size_t{1} << dir_.bits;
            // Colour maps are 16-bit; a few writers put 8-bit values in them.
            bool eightBit = true;
            for (std::size_t i = 0; i < entries; ++i)
                if (red[i] > 255 || green[i] > 255 || blue[i] > 255)
                    eightBit = false;
            auto to8 = [eightBit](std::uint16_t v) -> std::uint32_t { return eightBit ? v : v >> 8; };
            for (std::size_t i = 0; i < entries; ++i)
                palette_.push_back(kOpaqueBlack | to8(red[i]) << 16 | to8(green[i]) << 8 | to8(blue[i]));
        }
        PadPalette(palette_, format_);
    }

    void ReadResolution(TIFF* t)
    {
        float x = 0, y = 0;
        std::uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &y) &&
            x > 0 && y > 0 && unit != RESUNIT_NONE) {
            double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
            dpiX_ = x * scale;
            dpiY_ = y * scale;
        }
    }

    bool ReadThroughRgba(TIFF* t, std::uint32_t stride, std::uint8_t* buffer) const
    {
        std::vector<std::uint32_t> raster(static_cast<std::size_t>(width_) * height_);
        if (!TIFFReadRGBAImageOriented(t, width_, height_, raster.data(), ORIENTATION_TOPLEFT, 0))
            return false;
        for (std::uint32_t y = 0; y < height_; ++y) {
            std::uint8_t* out = buffer + static_cast<std::size_t>(y) * stride;
            const std::uint32_t* in = &raster[static_cast<std::size_t>(y) * width_];
            for (std::uint32_t x = 0; x < width_; ++x) {
                out[4 * x] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
                out[4 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
                out[4 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
                out[4 * x + 3] = static_cast<std::uint8_t>(TIFFGetA(in[x]));
            }
        }
        return true;
    }

    Bytes bytes_;
    tdir_t directory_;
    long thumbnailDirectory_ = -1;
    Directory dir_;
    bool ycbcrAsRgb_ = false;
};

class TiffDecoder : public ImageDecoder {
public:
    explicit TiffDecoder(Bytes bytes) : bytes_(std::move(bytes)) {}

    HRESULT Open()
    {
        Handle handle;
        handle.bytes = bytes_.get();
        TiffPtr tif(OpenTiff(handle, "rm"));
        if (!tif) {
            // The signature was right: the damage shows when the frame is asked for.
            frames_.push_back(0);
            return S_OK;
        }
        // Full-size directories are frames; the first reduced one is their thumbnail.
        tdir_t index = 0;
        do {
            std::uint32_t subfile = 0;
            TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SUBFILETYPE, &subfile);
            if (subfile & FILETYPE_REDUCEDIMAGE) {
                if (thumbnail_ < 0)
                    thumbnail_ = index;
            } else {
                frames_.push_back(index);
            }
            ++index;
        } while (index < 4096 && TIFFReadDirectory(tif.get()));
        return S_OK;
    }

    Container GetContainer() const override { return Container::Tiff; }
    std::uint32_t FrameCount() const override { return static_cast<std::uint32_t>(frames_.size()); }

    HRESULT GetFrame(std::uint32_t index, std::unique_ptr<FrameDecoder>& frame) override
    {
        frame.reset();
        if (index >= frames_.size())
            return WINCODEC_ERR_FRAMEMISSING;
        auto tiff = std::make_unique<TiffFrame>(bytes_, frames_[index]);
        HRESULT hr = tiff->Open(index == 0 ? thumbnail_ : -1);
        if (Succeeded(hr))
            hr = CheckFrameLimits(*tiff);
        if (Succeeded(hr))
            frame = std::move(tiff);
        return hr;
    }

private:
    Bytes bytes_;
    std::vector<tdir_t> frames_;
    long thumbnail_ = -1;
};

// ---- Writing ---------------------------------------------------------------------------

class TiffFrameEncoder : public FrameEncoderBase {
public:
    explicit TiffFrameEncoder(OutputStream& stream) : FrameEncoderBase(Container::Tiff, stream)
    {
        handle_.stream = &stream;
    }

protected:
    PixelFormat ChooseLayout(PixelFormat wanted) const override
    {
        switch (wanted) {
        case PixelFormat::Format8bppGray: case PixelFormat::Format16bppGray: case PixelFormat::Format32bppGrayFloat:
        case PixelFormat::Format24bppBGR: case PixelFormat::Format24bppRGB: case PixelFormat::Format32bppBGRA:
        case PixelFormat::Format32bppRGBA: case PixelFormat::Format32bppPBGRA: case PixelFormat::Format32bppPRGBA:
        case PixelFormat::Format48bppRGB: case PixelFormat::Format64bppRGBA: case PixelFormat::Format64bppPRGBA:
        case PixelFormat::Format96bppRGBFloat: case PixelFormat::Format128bppRGBAFloat:
        case PixelFormat::Format128bppPRGBAFloat:
            return wanted;
        case PixelFormat::Format48bppBGR: return PixelFormat::Format48bppRGB;
        case PixelFormat::Format64bppBGRA: return PixelFormat::Format64bppRGBA;
        case PixelFormat::Format64bppPBGRA: return PixelFormat::Format64bppPRGBA;
        default: return PixelFormat::Format24bppBGR;
        }
    }
    bool TakesThumbnail() const override { return true; }
    bool TakesMetadata() const override { return true; }

    HRESULT BeginRows() override
    {
        std::uint16_t compression;
        switch (tiffCompression_) {
        case TiffCompressionDontCare:
        case TiffCompressionNone: compression = COMPRESSION_NONE; break;
        case TiffCompressionLZW:
        case TiffCompressionLZWHDifferencing: compression = COMPRESSION_LZW; break;
        case TiffCompressionZIP: compression = COMPRESSION_ADOBE_DEFLATE; break;
        default:
            ReportCodecError(Container::Tiff, "compression %u is not written", tiffCompression_);
            return WINCODEC_ERR_UNSUPPORTEDOPERATION;
        }
        compression_ = compression;
        tif_.reset(OpenTiff(handle_, "w"));
        if (!tif_)
            return Fail();
        SetImageFields(format_, width_, height_);
        if (!icc_.empty())
            TIFFSetField(tif_.get(), TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc_.size()),
                         icc_.data());
        TIFFSetField(tif_.get(), TIFFTAG_XRESOLUTION, dpiX_);
        TIFFSetField(tif_.get(), TIFFTAG_YRESOLUTION, dpiY_);
        TIFFSetField(tif_.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        swap_ = format_ == PixelFormat::Format24bppBGR || format_ == PixelFormat::Format32bppBGRA ||
                format_ == PixelFormat::Format32bppPBGRA;
        row_.resize(RowBytes(format_, width_));
        return S_OK;
    }

    HRESULT WriteRows(std::uint32_t lineCount, std::uint32_t stride,
                      const std::uint8_t* pixels) override
    {
        const std::size_t step = BitsPerPixel(format_) / 8;
        for (std::uint32_t i = 0; i < lineCount; ++i) {
            const std::uint8_t* in = pixels + static_cast<std::size_t>(i) * stride;
            if (swap_) {
                for (std::uint32_t x = 0; x < width_; ++x) {
                    const std::uint8_t* s = in + x * step;
                    std::uint8_t* t = &row_[x * step];
                    t[0] = s[2];
                    t[1] = s[1];
                    t[2] = s[0];
                    if (step == 4)
                        t[3] = s[3];
                }
            } else {
                std::memcpy(row_.data(), in, row_.size());
            }
            if (TIFFWriteScanline(tif_.get(), row_.data(), rowsWritten_ + i, 0) < 0)
                return Fail();
        }
        return S_OK;
    }

    HRESULT Finish() override
    {
        if (!TIFFWriteDirectory(tif_.get()))
            return Fail();
        if (!thumbnailPixels_.empty()) {
            // A reduced-image directory after the photo, in the photo's compression.
            SetImageFields(PixelFormat::Format24bppRGB, thumbnailWidth_, thumbnailHeight_);
            TIFFSetField(tif_.get(), TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
            std::vector<std::uint8_t> rgb(static_cast<std::size_t>(thumbnailWidth_) * 3);
            for (std::uint32_t y = 0; y < thumbnailHeight_; ++y) {
                const std::uint8_t* s = &thumbnailPixels_[static_cast<std::size_t>(y) * rgb.size()];
                for (std::size_t x = 0; x < thumbnailWidth_; ++x) {
                    rgb[3 * x] = s[3 * x + 2];
                    rgb[3 * x + 1] = s[3 * x + 1];
                    rgb[3 * x + 2] = s[3 * x];
                }
                if (TIFFWriteScanline(tif_.get(), rgb.data(), y, 0) < 0)
                    return Fail();
            }
            if (!TIFFWriteDirectory(tif_.get()))
                return Fail();
        }
        TIFF* tif = tif_.release();
        TIFFFlush(tif);
        TIFFClose(tif);
        if (!handle_.message.empty())
            return Fail();
        const HRESULT hr = metadata::StoreTiffMetadata(stream_, metadata_);
        if (Failed(hr))
            ReportCodecError(Container::Tiff, "the metadata could not be stored in the file");
        return hr;
    }

private:
    void SetImageFields(PixelFormat layout, std::uint32_t width, std::uint32_t height)
    {
        TIFF* t = tif_.get();
        std::uint16_t samples = 3, bits = 8, format = SAMPLEFORMAT_UINT;
        std::uint16_t photometric = PHOTOMETRIC_RGB;
        std::uint16_t alpha = 0; // 0 none, else the extra-sample kind
        switch (layout) {
        case PixelFormat::Format8bppGray: samples = 1; photometric = PHOTOMETRIC_MINISBLACK; break;
        case PixelFormat::Format16bppGray: samples = 1; bits = 16; photometric = PHOTOMETRIC_MINISBLACK; break;
        case PixelFormat::Format32bppGrayFloat:
            samples = 1; bits = 32; format = SAMPLEFORMAT_IEEEFP; photometric = PHOTOMETRIC_MINISBLACK;
            break;
        case PixelFormat::Format32bppBGRA: case PixelFormat::Format32bppRGBA: samples = 4; alpha = EXTRASAMPLE_UNASSALPHA; break;
        case PixelFormat::Format32bppPBGRA: case PixelFormat::Format32bppPRGBA: samples = 4; alpha = EXTRASAMPLE_ASSOCALPHA; break;
        case PixelFormat::Format48bppRGB: bits = 16; break;
        case PixelFormat::Format64bppRGBA: samples = 4; bits = 16; alpha = EXTRASAMPLE_UNASSALPHA; break;
        case PixelFormat::Format64bppPRGBA: samples = 4; bits = 16; alpha = EXTRASAMPLE_ASSOCALPHA; break;
        case PixelFormat::Format96bppRGBFloat: bits = 32; format = SAMPLEFORMAT_IEEEFP; break;
        case PixelFormat::Format128bppRGBAFloat:
            samples = 4; bits = 32; format = SAMPLEFORMAT_IEEEFP; alpha = EXTRASAMPLE_UNASSALPHA; break;
        case PixelFormat::Format128bppPRGBAFloat:
            samples = 4; bits = 32; format = SAMPLEFORMAT_IEEEFP; alpha = EXTRASAMPLE_ASSOCALPHA; break;
        default: break; // 8-bit RGB
        }
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, format);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression_);
        if (compression_ != COMPRESSION_NONE && format == SAMPLEFORMAT_UINT &&
            tiffCompression_ == TiffCompressionLZWHDifferencing)
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        if (alpha) {
            std::uint16_t kinds[1] = {alpha};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, kinds);
        }
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    }

    HRESULT Fail()
    {
        ReportCodecError(Container::Tiff, "%s",
                         handle_.message.empty() ? "the file cannot be written" : handle_.message.c_str());
        return WINCODEC_ERR_GENERIC_ERROR;
    }

    Handle handle_;
    TiffPtr tif_;
    std::uint16_t compression_ = COMPRESSION_NONE;
    bool swap_ = false;
    std::vector<std::uint8_t> row_;
};

} // namespace

HRESULT OpenTiffDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder)
{
    static const std::uint8_t little[] = {'I', 'I', 42, 0}, big[] = {'M', 'M', 0, 42};
    static const std::uint8_t littleBig[] = {'I', 'I', 43, 0}, bigBig[] = {'M', 'M', 0, 43};
    if (!HasSignature(bytes, little, 4) && !HasSignature(bytes, big, 4) &&
        !HasSignature(bytes, littleBig, 4) && !HasSignature(bytes, bigBig, 4))
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    auto tiff = std::make_unique<TiffDecoder>(std::move(bytes));
    HRESULT hr = tiff->Open();
    if (Succeeded(hr))
        decoder = std::move(tiff);
    return hr;
}

std::unique_ptr<ImageEncoder> NewTiffEncoder()
{
    return std::make_unique<SingleFrameEncoder<TiffFrameEncoder, Container::Tiff>>();
}

} // namespace platform::codecs
