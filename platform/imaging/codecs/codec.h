// Photo decoders and encoders for JPEG, PNG, TIFF and BMP, behind the imaging layer.
//
// What callers rely on:
// - A decoder opened on a file of another container fails with WINCODEC_ERR_UNKNOWNIMAGEFORMAT
//   ("not this format") and nothing else, so callers can try the next container. Only the
//   signature is checked when opening; a damaged header shows when a frame is asked for.
// - A frame (or thumbnail) of more than 2^30 pixels is refused when it is asked for with
//   WINCODEC_ERR_UNSUPPORTEDOPERATION, and one of more than 16 MiB that its file's bytes
//   could never fill (more than 4096 bytes of pixels per byte) with WINCODEC_ERR_BADIMAGE.
// - A frame reports the pixel format the file holds natively; files whose samples have no
//   format of the imaging layer report PixelFormat::Null, and formats the codec does not
//   copy (CMYK) fail to copy. Rows are top-down whatever the file's row order.
// - Palettes are 32-bit words, blue in the lowest byte, then green, red, alpha. A palette
//   always has an entry for every index the format can hold: entries the file does not
//   define are opaque black, so no index ever reads an undefined colour.
// - Copying pixels either gives every requested row, complete, or fails: a truncated or
//   damaged file gives WINCODEC_ERR_BADIMAGE (or WINCODEC_ERR_BADHEADER) and a debug line
//   "[platform::codecs] <container>: <reason>", never a partly decoded success.
// - Resolution is in dots per inch; 96 when the file states none.
// - Metadata blocks are handed over as the file holds them, for the metadata layer.
// - Encoders take rows one call at a time and finish the file on Commit; a failed or
//   abandoned encoder leaves its stream as far as it got, so callers write to a temporary
//   file first.
// Decoders and encoders are used by one thread at a time; different ones may run at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/propvariant.h"
#include "platform/imaging/bitmap.h"
#include "platform/imaging/color_context.h"
#include "platform/imaging/format_ids.h"
#include "platform/imaging/pixel_format.h"
#include "platform/result.h"

namespace platform::codecs {

enum class Container { Bmp, Jpeg, Png, Tiff };

const char* ContainerName(Container container);
// The container's identifier, and back; false for identifiers of no codec here (HEIF).
const GUID& ContainerId(Container container);
bool ContainerFromId(const GUID& id, Container& container);

using platform::BitmapSource;
using platform::ColorContext;
using platform::PixelFormat;
using platform::PixelRect;

// Bits per pixel of a format; 0 for Null.
std::uint32_t BitsPerPixel(PixelFormat format);

// Whether a frame of that size can be written in the container and read back here: no side
// longer than the container's library holds (JPEG 65500, PNG 1 000 000), no more pixels than
// a decoder accepts (2^30), and, where the file's offsets are 32-bit (BMP, and TIFF without
// compression), pixel data that fits in them. `bytesPerPixel` is what the file will hold.
bool EncoderTakesSize(Container container, std::uint64_t width, std::uint64_t height, std::uint32_t bytesPerPixel,
                      bool compressed);
// The longest side the container takes.
std::uint32_t MaxEncodedSide(Container container);

// TIFF compression as the file layer codes it.
enum class TiffCompression { None = 0, Lzw = 1, Zip = 2, Other = 3 };

// Colour description of a frame: an ICC profile, or an EXIF colour space (1 sRGB,
// 2 Adobe RGB) when the file names only that.
struct ColorDescription {
    std::vector<std::uint8_t> iccProfile;
    std::uint32_t exifColorSpace = 0;
    bool HasProfile() const { return !iccProfile.empty(); }
};

// Metadata blocks as stored: EXIF as a TIFF structure (no "Exif\0\0" prefix), XMP packet
// text, IPTC as the Photoshop image-resource block of a JPEG APP13 or the IPTC record of
// a TIFF. Empty when absent. A TIFF's own directory is its EXIF carrier and is not copied
// into `exif`; the metadata layer reads it from the file.
//
// A block for a frame encoder may reserve room (zeros under the padding tag) for later edits
// in place; `exifUnpadded` is then the same block without that room, which a JPEG writes
// instead when the padded block and its thumbnail do not fit one segment.
// One piece of a JPEG's extended XMP as its segment holds it: the GUID of the part it belongs
// to (32 hex digits), that part's whole length, the piece's offset in it, and its bytes.
struct XmpExtensionPiece {
    std::string guid;
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

struct MetadataBlocks {
    std::vector<std::uint8_t> exif;
    std::vector<std::uint8_t> exifUnpadded;
    std::vector<std::uint8_t> xmp;
    // For an encoder, a JPEG's extended XMP, the rest of a packet too large for one segment:
    // the whole of it, and its GUID (the main packet names it so).
    std::vector<std::uint8_t> xmpExtended;
    std::string xmpExtendedGuid;
    // From a decoder, every piece of extended XMP the JPEG held, in file order, of whatever
    // part: which part is the packet's is for the packet to say (xmp_tree.h).
    std::vector<XmpExtensionPiece> xmpExtensionPieces;
    std::vector<std::uint8_t> iptc;
    bool Empty() const { return exif.empty() && xmp.empty() && iptc.empty(); }
};

// What a JPEG frame writes besides its metadata blocks, as the JPEG it was read from held it:
// the data of its comment (COM) segments, written in order after every other block, and its
// components' sampling factors (horizontal << 4 | vertical, one byte a component). A colour
// frame takes factors of 4:4:4, 4:2:2, 4:2:0 or 4:4:0 (chroma at 1 x 1); others, and any for a
// grey frame, leave the encoder's own 4:2:0.
struct JpegExtras {
    std::vector<std::vector<std::uint8_t>> comments;
    std::vector<std::uint8_t> sampling;
};

// Whether a PNG file holds metadata chunks: XMP, EXIF or text (tEXt, zTXt, iTXt).
bool PngHoldsMetadataChunks(const std::uint8_t* file, std::size_t size);

// A decoded frame is a pixel source of the imaging layer: a bitmap can be made from it, and
// a converter or scaler can read it. Pixels are decoded on the first read; a read of part of
// the frame keeps the whole frame decoded for the reads after it.
class FrameDecoder : public BitmapSource {
public:
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    double DpiX() const { return dpiX_; }
    double DpiY() const { return dpiY_; }
    const std::vector<std::uint32_t>& Palette() const { return palette_; }
    const ColorDescription& Color() const { return color_; }
    const MetadataBlocks& Metadata() const { return metadata_; }
    TiffCompression Compression() const { return compression_; }

    HRESULT GetSize(std::uint32_t& width, std::uint32_t& height) const override;
    HRESULT GetPixelFormat(PixelFormat& format) const override;
    HRESULT GetResolution(double& dpiX, double& dpiY) const override;
    // The palette of an indexed frame (see Palette()).
    HRESULT CopyPalette(std::vector<std::uint32_t>& colors) const override;
    // Copies a rectangle (null: the whole frame) in the frame's own format, as every pixel
    // source does; WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT for formats this codec does not copy.
    HRESULT CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                       std::uint8_t* buffer) const override;

    // The frame's colour as colour contexts: none, one ICC profile, or one EXIF colour space.
    HRESULT GetColorContexts(std::vector<std::shared_ptr<ColorContext>>& contexts) const;

    // The file's own small picture of this frame (EXIF thumbnail of a JPEG, reduced-image
    // directory of a TIFF); WINCODEC_ERR_CODECNOTHUMBNAIL when there is none.
    virtual HRESULT GetThumbnail(std::unique_ptr<FrameDecoder>& thumbnail);

    // The encoded file when this frame is a JPEG (so a JPEG thumbnail can be embedded without
    // coding it again); empty otherwise.
    virtual const std::vector<std::uint8_t>& JpegBytes() const;

    // Where the frame came from, for the metadata layer: the container, the whole encoded
    // file, and for TIFF the offset of the frame's directory in the file (0 otherwise).
    Container GetContainer() const { return container_; }
    const std::shared_ptr<const std::vector<std::uint8_t>>& FileBytes() const { return fileBytes_; }
    std::uint64_t DirectoryOffset() const { return directoryOffset_; }

protected:
    FrameDecoder(Container container, std::shared_ptr<const std::vector<std::uint8_t>> fileBytes)
        : container_(container), fileBytes_(std::move(fileBytes)) {}

    // Decodes the whole frame into rows `stride` bytes apart; called at most once per
    // CopyPixels of the whole frame, or once to fill the cache for partial copies.
    virtual HRESULT DecodeAll(std::uint32_t stride, std::uint8_t* buffer) const = 0;

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    PixelFormat format_ = PixelFormat::Null;
    double dpiX_ = 96.0;
    double dpiY_ = 96.0;
    std::vector<std::uint32_t> palette_;
    ColorDescription color_;
    MetadataBlocks metadata_;
    TiffCompression compression_ = TiffCompression::None;
    Container container_;
    std::shared_ptr<const std::vector<std::uint8_t>> fileBytes_;
    std::uint64_t directoryOffset_ = 0;

private:
    mutable std::vector<std::uint8_t> cache_;
    mutable std::uint32_t cacheStride_ = 0;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual Container GetContainer() const = 0;
    virtual std::uint32_t FrameCount() const = 0;
    // WINCODEC_ERR_FRAMEMISSING for an index past the last frame; a damaged frame header
    // gives WINCODEC_ERR_BADHEADER.
    virtual HRESULT GetFrame(std::uint32_t index, std::unique_ptr<FrameDecoder>& frame) = 0;
};

// Opens a decoder of the container on a whole file held in memory.
HRESULT OpenDecoder(Container container, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                    std::unique_ptr<ImageDecoder>& decoder);

// Reads a whole file. A missing file gives HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), one
// that cannot be read E_ACCESSDENIED.
HRESULT ReadFileBytes(const std::filesystem::path& path,
                      std::shared_ptr<const std::vector<std::uint8_t>>& bytes);

// ---- Encoding -------------------------------------------------------------------------

// Where an encoder writes: a file or memory. Seekable, because TIFF directories are
// patched after the pixels.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual bool Write(const void* data, std::size_t size) = 0;
    virtual bool Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Tell() const = 0;
    virtual std::uint64_t Size() const = 0;
    virtual std::size_t Read(void* data, std::size_t size) = 0;
    virtual bool Flush() = 0;
};

// Creates (truncates) the file for writing. E_ACCESSDENIED or the path's error otherwise.
HRESULT CreateFileStream(const std::filesystem::path& path, std::unique_ptr<OutputStream>& stream);
std::unique_ptr<OutputStream> CreateMemoryStream(std::shared_ptr<std::vector<std::uint8_t>> target);

// Encoder options by name, written before the frame is initialised: "ImageQuality" (VT_R4,
// 0 to 1) for JPEG and "TiffCompressionMethod" (VT_UI1, the values below) for TIFF. An
// option of another encoder gives WINCODEC_ERR_PROPERTYNOTFOUND, a wrong type or value
// E_INVALIDARG.
enum TiffCompressionOption : std::uint8_t {
    TiffCompressionDontCare = 0, TiffCompressionNone = 1, TiffCompressionCCITT3 = 2,
    TiffCompressionCCITT4 = 3, TiffCompressionLZW = 4, TiffCompressionRLE = 5,
    TiffCompressionZIP = 6, TiffCompressionLZWHDifferencing = 7,
};

class EncoderOptions {
public:
    explicit EncoderOptions(Container container) : container_(container) {}
    HRESULT Write(const std::string& name, const PropVariant& value);
    float ImageQuality() const { return quality_; }
    std::uint8_t TiffCompressionMethod() const { return tiffCompression_; }

private:
    Container container_;
    float quality_ = 0.9f;
    std::uint8_t tiffCompression_ = TiffCompressionDontCare;
};

class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;
    virtual Container GetContainer() const = 0;
    virtual HRESULT Initialize(const EncoderOptions* options) = 0;
    virtual HRESULT SetSize(std::uint32_t width, std::uint32_t height) = 0;
    virtual HRESULT SetResolution(double dpiX, double dpiY) = 0;
    // Asks for a layout; the encoder answers with the closest it writes (for example a JPEG
    // asked for Rgb48 answers Bgr24), and rows are then taken in the answered layout.
    virtual HRESULT SetPixelLayout(PixelFormat& layout) = 0;
    virtual HRESULT SetColorProfile(const std::vector<std::uint8_t>& icc) = 0;
    // The same from a colour context; only a profile context is embedded (an EXIF colour
    // space has no bytes of its own to store), others give WINCODEC_ERR_UNSUPPORTEDOPERATION.
    HRESULT SetColorContext(const ColorContext& context);
    // Embeds a small picture (JPEG: as the EXIF thumbnail; TIFF: as a reduced-image
    // directory). WINCODEC_ERR_UNSUPPORTEDOPERATION for containers that hold none.
    virtual HRESULT SetThumbnail(FrameDecoder& thumbnail) = 0;
    // Metadata blocks to store with the frame: a JPEG's EXIF, XMP and IPTC segments; for a
    // TIFF, directories and entries merged into its first directory when it is finished.
    virtual HRESULT SetMetadata(const MetadataBlocks& blocks) = 0;
    // JPEG only, before the first row; WINCODEC_ERR_UNSUPPORTEDOPERATION elsewhere.
    virtual HRESULT SetJpegExtras(const JpegExtras& extras);
    // Appends lineCount rows, top first, in the answered layout.
    virtual HRESULT WritePixels(std::uint32_t lineCount, std::uint32_t stride,
                                std::size_t bufferSize, const std::uint8_t* pixels) = 0;
    // Fails with WINCODEC_ERR_WRONGSTATE unless every row was written.
    virtual HRESULT Commit() = 0;

    // Where the metadata layer keeps the frame's query writer (metadata.h) for as long as the
    // frame lives, so that every call for it finds the same one.
    const std::shared_ptr<void>& MetadataWriter() const { return metadataWriter_; }
    void KeepMetadataWriter(std::shared_ptr<void> writer) { metadataWriter_ = std::move(writer); }

private:
    std::shared_ptr<void> metadataWriter_;
};

class ImageEncoder {
public:
    virtual ~ImageEncoder() = default;
    virtual Container GetContainer() const = 0;
    virtual HRESULT Initialize(std::unique_ptr<OutputStream> stream) = 0;
    // One frame per encoder. The options object to fill before the frame's Initialize.
    virtual HRESULT CreateNewFrame(std::unique_ptr<FrameEncoder>& frame,
                                   std::unique_ptr<EncoderOptions>& options) = 0;
    // Finishes the file after the frame's Commit.
    virtual HRESULT Commit() = 0;
};

HRESULT CreateEncoder(Container container, std::unique_ptr<ImageEncoder>& encoder);

} // namespace platform::codecs
