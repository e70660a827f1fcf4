// Pieces the container codecs share and do not show to callers.
#pragma once

#include <cstdarg>
#include <cstring>

#include "platform/imaging/codecs/codec.h"

namespace platform::codecs {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Writes "[platform::codecs] <container>: <reason>" to the debugger output.
void ReportCodecError(Container container, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

std::size_t RowBytes(PixelFormat layout, std::uint32_t width);

// Every palette has 2^bits entries; those the file leaves out are opaque black.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
void PadPalette(std::vector<std::uint32_t>& palette, PixelFormat layout);

// A whole-frame copy must fit: at least `height` rows of `stride` bytes, except the last.
bool BufferHolds(std::uint32_t stride, std::size_t bufferSize, std::uint32_t height,
                 std::size_t rowBytes);

bool HasSignature(const Bytes& bytes, const void* signature, std::size_t size);

// The limits every frame passes when it is opened, before anyone allocates its pixels: no
// more than kMaxFramePixels pixels (far above any camera's; WINCODEC_ERR_UNSUPPORTEDOPERATION),
// and no more decoded bytes than its file's bytes could give at kMaxExpansion, a ratio above
// the strongest compression these containers use (WINCODEC_ERR_BADIMAGE): the data of such a
// frame could never fill it. Frames up to kSmallFrameBytes are always allowed.
constexpr std::uint64_t kMaxFramePixels = std::uint64_t{1} << 30;
constexpr std::uint64_t kMaxExpansion = 4096;
constexpr std::uint64_t kSmallFrameBytes = std::uint64_t{16} << 20;
HRESULT CheckFrameLimits(const FrameDecoder& frame);

HRESULT OpenBmpDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder);
HRESULT OpenJpegDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder);
HRESULT OpenPngDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder);
HRESULT OpenTiffDecoder(Bytes bytes, std::unique_ptr<ImageDecoder>& decoder);

// The longest side the JPEG and PNG libraries write (and read back).
std::uint32_t JpegMaxSide();
std::uint32_t PngMaxSide();

std::unique_ptr<ImageEncoder> NewBmpEncoder();
std::unique_ptr<ImageEncoder> NewJpegEncoder();
std::unique_ptr<ImageEncoder> NewPngEncoder();
std::unique_ptr<ImageEncoder> NewTiffEncoder();

// The encoder side every container shares: one stream, one frame, the order of calls.
class EncoderBase : public ImageEncoder {
public:
    HRESULT Initialize(std::unique_ptr<OutputStream> stream) override;
    HRESULT CreateNewFrame(std::unique_ptr<FrameEncoder>& frame,
                           std::unique_ptr<EncoderOptions>& options) override;
    HRESULT Commit() override;

protected:
    virtual std::unique_ptr<FrameEncoder> NewFrame(OutputStream& stream) = 0;
    std::unique_ptr<OutputStream> stream_;
    bool frameCreated_ = false;
    bool committed_ = false;
};

// A decoder of one frame: FrameT(bytes) with HRESULT Open().
template <typename FrameT, Container kContainer>
class SingleFrameDecoder : public ImageDecoder {
public:
    explicit SingleFrameDecoder(Bytes bytes) : bytes_(std::move(bytes)) {}
    Container GetContainer() const override { return kContainer; }
    std::uint32_t FrameCount() const override { return 1; }
    HRESULT GetFrame(std::uint32_t index, std::unique_ptr<FrameDecoder>& frame) override
    {
        frame.reset();
        if (index != 0)
            return WINCODEC_ERR_FRAMEMISSING;
        auto opened = std::make_unique<FrameT>(bytes_);
        HRESULT hr = opened->Open();
        if (Succeeded(hr))
            hr = CheckFrameLimits(*opened);
        if (Succeeded(hr))
            frame = std::move(opened);
        return hr;
    }

private:
    Bytes bytes_;
};

// The frame side every container shares: state checks, size, resolution, row counting.
// Containers implement the layout choice, BeginRows (once, before the first row), the
// rows themselves and the end of the file.
class FrameEncoderBase : public FrameEncoder {
public:
    explicit FrameEncoderBase(Container container, OutputStream& stream)
        : container_(container), stream_(stream) {}
    Container GetContainer() const override { return container_; }
    HRESULT Initialize(const EncoderOptions* options) override;
    HRESULT SetSize(std::uint32_t width, std::uint32_t height) override;
    HRESULT SetResolution(double dpiX, double dpiY) override;
    HRESULT SetPixelLayout(PixelFormat& layout) override;
    HRESULT SetColorProfile(const std::vector<std::uint8_t>& icc) override;
    HRESULT SetThumbnail(FrameDecoder& thumbnail) override;
    HRESULT SetMetadata(const MetadataBlocks& blocks) override;
    HRESULT WritePixels(std::uint32_t lineCount, std::uint32_t stride, std::size_t bufferSize,
                        const std::uint8_t* pixels) override;
    HRESULT Commit() override;

protected:
    virtual PixelFormat ChooseLayout(PixelFormat wanted) const = 0;
    virtual HRESULT BeginRows() = 0;
    virtual HRESULT WriteRows(std::uint32_t lineCount, std::uint32_t stride,
                              const std::uint8_t* pixels) = 0;
    virtual HRESULT Finish() = 0;
    // Whether this container keeps a thumbnail / metadata blocks at all.
    virtual bool TakesThumbnail() const { return false; }
    virtual bool TakesMetadata() const { return false; }

    Container container_;
    OutputStream& stream_;
    float quality_ = 0.9f;
    std::uint8_t tiffCompression_ = TiffCompressionDontCare;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    double dpiX_ = 96.0;
    double dpiY_ = 96.0;
    PixelFormat format_ = PixelFormat::Null;
    std::vector<std::uint8_t> icc_;
    std::unique_ptr<FrameDecoder> thumbnailSource_;
    std::vector<std::uint8_t> thumbnailJpeg_;
    std::vector<std::uint8_t> thumbnailPixels_; // Bgr24 rows, tight
    std::uint32_t thumbnailWidth_ = 0;
    std::uint32_t thumbnailHeight_ = 0;
    MetadataBlocks metadata_;
    std::uint32_t rowsWritten_ = 0;
    bool initialized_ = false;
    bool begun_ = false;
    bool committed_ = false;
    bool failed_ = false;
};

// An encoder whose one frame is a FrameEncoderT(stream).
template <typename FrameEncoderT, Container kContainer>
class SingleFrameEncoder : public EncoderBase {
public:
    Container GetContainer() const override { return kContainer; }

protected:
    std::unique_ptr<FrameEncoder> NewFrame(OutputStream& stream) override
    {
        return std::make_unique<FrameEncoderT>(stream);
    }
};

} // namespace platform::codecs
