// The container-independent side of the codecs: layouts, pixel copies, options, files,
// the order of encoder calls, and picking a codec by container.
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

#include "platform/imaging/codecs/codec_internal.h"
#include "platform/system/debug_output.h"

namespace platform::codecs {

const char* ContainerName(Container container)
{
    switch (container) {
    case Container::Bmp: return "BMP";
    case Container::Jpeg: return "JPEG";
    case Container::Png: return "PNG";
    case Container::Tiff: return "TIFF";
    }
    return "?";
}

const GUID& ContainerId(Container container)
{
    switch (container) {
    case Container::Bmp: return platform::kContainerFormatBmp;
    case Container::Jpeg: return platform::kContainerFormatJpeg;
    case Container::Png: return platform::kContainerFormatPng;
    case Container::Tiff: return platform::kContainerFormatTiff;
    }
    static const GUID none{};
    return none;
}

bool ContainerFromId(const GUID& id, Container& container)
{
    for (Container c : {Container::Bmp, Container::Jpeg, Container::Png, Container::Tiff}) {
        if (ContainerId(c) == id) {
            container = c;
            return true;
        }
    }
    return false;
}

std::uint32_t BitsPerPixel(PixelFormat format)
{
    std::uint32_t bits = 0, channels = 0;
    return Succeeded(GetPixelFormatInfo(format, bits, channels)) ? bits : 0;
}

void ReportCodecError(Container container, const char* format, ...)
{
    char reason[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    std::string line = "[platform::codecs] ";
    line += ContainerName(container);
    line += ": ";
    line += reason;
    line += "\n";
    WriteDebugOutput(line);
}

std::size_t RowBytes(PixelFormat layout, std::uint32_t width)
{
    return (static_cast<std::size_t>(width) * BitsPerPixel(layout) + 7) / 8;
}

void PadPalette(std::vector<std::uint32_t>& palette, PixelFormat layout)
{
    std::size_t entries = 0;
    switch (layout) {
    case PixelFormat::Format1bppIndexed: entries = 2; break;
    case PixelFormat::Format2bppIndexed: entries = 4; break;
    case PixelFormat::Format4bppIndexed: entries = 16; break;
    case PixelFormat::Format8bppIndexed: entries = 256; break;
    default: return;
    }
    if (palette.size() > entries)
        palette.resize(entries);
    palette.resize(entries, kOpaqueBlack);
}

bool BufferHolds(std::uint32_t stride, std::size_t bufferSize, std::uint32_t height,
                 std::size_t rowBytes)
{
    if (height == 0)
        return true;
    if (stride < rowBytes)
        return false;
    std::uint64_t needed = static_cast<std::uint64_t>(stride) * (height - 1) + rowBytes;
    return needed <= bufferSize;
}

bool HasSignature(const Bytes& bytes, const void* signature, std::size_t size)
{
    return bytes && bytes->size() >= size && std::memcmp(bytes->data(), signature, size) == 0;
}

std::uint32_t MaxEncodedSide(Container container)
{
    switch (container) {
    case Container::Jpeg: return JpegMaxSide();
    case Container::Png: return PngMaxSide();
    case Container::Bmp: return 0x7FFFFFFFu; // signed 32-bit width and height
    case Container::Tiff: break;
    }
    return 0xFFFFFFFFu;
}

bool EncoderTakesSize(Container container, std::uint64_t width, std::uint64_t height, std::uint32_t bytesPerPixel,
                      bool compressed)
{
    const std::uint64_t side = MaxEncodedSide(container);
    if (width == 0 || height == 0 || width > side || height > side || width * height > kMaxFramePixels)
        return false;
    // Room for the headers, the metadata and a thumbnail below the 32-bit offsets.
    constexpr std::uint64_t kOffsetRoom = (std::uint64_t{1} << 32) - (std::uint64_t{64} << 20);
    const std::uint64_t rowBytes = container == Container::Bmp ? (width * bytesPerPixel + 3) / 4 * 4 : width * bytesPerPixel;
    const bool plainOffsets = container == Container::Bmp || (container == Container::Tiff && !compressed);
    return !plainOffsets || rowBytes * height <= kOffsetRoom;
}

HRESULT CheckFrameLimits(const FrameDecoder& frame)
{
    const std::uint64_t pixels = static_cast<std::uint64_t>(frame.Width()) * frame.Height();
    if (pixels > kMaxFramePixels) {
        ReportCodecError(frame.GetContainer(), "%u x %u pixels are more than a photo has", frame.Width(),
                         frame.Height());
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    const std::uint64_t decoded = static_cast<std::uint64_t>(RowBytes(frame.Format(), frame.Width())) * frame.Height();
    const std::uint64_t fileBytes = frame.FileBytes() ? frame.FileBytes()->size() : 0;
    if (decoded > kSmallFrameBytes && decoded / kMaxExpansion > fileBytes) {
        ReportCodecError(frame.GetContainer(), "%llu bytes of file cannot fill %u x %u pixels",
                         static_cast<unsigned long long>(fileBytes), frame.Width(), frame.Height());
        return WINCODEC_ERR_BADIMAGE;
    }
    return S_OK;
}

// ---- Decoding --------------------------------------------------------------------------

HRESULT FrameDecoder::GetSize(std::uint32_t& width, std::uint32_t& height) const
{
    width = width_;
    height = height_;
    return S_OK;
}

HRESULT FrameDecoder::GetPixelFormat(PixelFormat& format) const
{
    format = format_;
    return S_OK;
}

HRESULT FrameDecoder::CopyPalette(std::vector<std::uint32_t>& colors) const
{
    colors = palette_;
    return palette_.empty() ? WINCODEC_ERR_PALETTEUNAVAILABLE : S_OK;
}

HRESULT FrameDecoder::GetResolution(double& dpiX, double& dpiY) const
{
    dpiX = dpiX_;
    dpiY = dpiY_;
    return S_OK;
}

HRESULT FrameDecoder::CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                                 std::uint8_t* buffer) const
{
    if (format_ == PixelFormat::Null)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const std::uint32_t bits = BitsPerPixel(format_);
    PixelRect r;
    HRESULT hr = platform::CheckCopyRequest(width_, height_, bits, rect, stride, bufferSize, buffer, r);
    if (Failed(hr) || r.width == 0 || r.height == 0)
        return hr;
    // Sub-byte rows are only cut where a byte starts.
    if ((static_cast<std::uint64_t>(r.x) * bits) % 8 != 0)
        return E_INVALIDARG;

    bool wholeFrame = r.x == 0 && r.y == 0 && static_cast<std::uint32_t>(r.width) == width_ &&
                      static_cast<std::uint32_t>(r.height) == height_;
    try {
        if (wholeFrame && cache_.empty())
            return DecodeAll(stride, buffer); // the common case: straight into the caller's rows
        if (cache_.empty()) {
            std::size_t fullRow = RowBytes(format_, width_);
            std::vector<std::uint8_t> cache(fullRow * height_);
            hr = DecodeAll(static_cast<std::uint32_t>(fullRow), cache.data());
            if (Failed(hr))
                return hr;
            cache_ = std::move(cache);
            cacheStride_ = static_cast<std::uint32_t>(fullRow);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY; // the codec's own row buffers
    }
    const std::size_t offset = static_cast<std::size_t>(r.x) * bits / 8;
    const std::size_t rowBytes = RowBytes(format_, static_cast<std::uint32_t>(r.width));
    for (std::int32_t row = 0; row < r.height; ++row)
        std::memcpy(buffer + static_cast<std::size_t>(row) * stride,
                    cache_.data() + static_cast<std::size_t>(r.y + row) * cacheStride_ + offset,
                    rowBytes);
    return S_OK;
}

HRESULT FrameDecoder::GetColorContexts(std::vector<std::shared_ptr<ColorContext>>& contexts) const
{
    contexts.clear();
    if (!color_.HasProfile() && color_.exifColorSpace == 0)
        return S_OK;
    auto context = std::make_shared<ColorContext>();
    HRESULT hr = color_.HasProfile()
                     ? context->InitializeFromMemory(color_.iccProfile.data(),
                                                     static_cast<std::uint32_t>(color_.iccProfile.size()))
                     : context->InitializeFromExifColorSpace(color_.exifColorSpace);
    if (Failed(hr))
        return S_OK; // a profile that does not read is no colour information
    contexts.push_back(std::move(context));
    return S_OK;
}

HRESULT FrameDecoder::GetThumbnail(std::unique_ptr<FrameDecoder>&)
{
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
}

const std::vector<std::uint8_t>& FrameDecoder::JpegBytes() const
{
    static const std::vector<std::uint8_t> none;
    return none;
}

HRESULT OpenDecoder(Container container, Bytes bytes, std::unique_ptr<ImageDecoder>& decoder)
{
    decoder.reset();
    if (!bytes)
        return E_INVALIDARG;
    switch (container) {
    case Container::Bmp: return OpenBmpDecoder(std::move(bytes), decoder);
    case Container::Jpeg: return OpenJpegDecoder(std::move(bytes), decoder);
    case Container::Png: return OpenPngDecoder(std::move(bytes), decoder);
    case Container::Tiff: return OpenTiffDecoder(std::move(bytes), decoder);
    }
    return E_INVALIDARG;
}

static HRESULT ErrnoResult(int error)
{
    switch (error) {
    case ENOENT: return HResultFromWin32(ERROR_FILE_NOT_FOUND);
    case ENOTDIR: return HResultFromWin32(ERROR_PATH_NOT_FOUND);
    case ENOMEM: return E_OUTOFMEMORY;
    default: return E_ACCESSDENIED;
    }
}

HRESULT ReadFileBytes(const std::filesystem::path& path, Bytes& bytes)
{
    bytes.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ErrnoResult(errno);
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file); // a folder or a device is no photo
        return E_ACCESSDENIED;
    }
    HRESULT hr = S_OK;
    try {
        auto data = std::make_shared<std::vector<std::uint8_t>>();
        if (std::fseek(file, 0, SEEK_END) == 0) {
            long size = std::ftell(file);
            if (size > 0)
                data->reserve(static_cast<std::size_t>(size));
            std::rewind(file);
        }
        std::uint8_t chunk[1 << 16];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
            data->insert(data->end(), chunk, chunk + got);
        if (std::ferror(file))
            hr = E_ACCESSDENIED; // a folder, or a read error
        else
            bytes = std::move(data);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    std::fclose(file);
    return hr;
}

// ---- Streams ---------------------------------------------------------------------------

namespace {

class FileStream : public OutputStream {
public:
    explicit FileStream(std::FILE* file) : file_(file) {}
    ~FileStream() override { std::fclose(file_); }
    bool Write(const void* data, std::size_t size) override
    {
        return std::fwrite(data, 1, size, file_) == size;
    }
    bool Seek(std::uint64_t position) override
    {
        return fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
    }
    std::uint64_t Tell() const override { return static_cast<std::uint64_t>(ftello(file_)); }
    std::uint64_t Size() const override
    {
        off_t here = ftello(file_);
        fseeko(file_, 0, SEEK_END);
        off_t end = ftello(file_);
        fseeko(file_, here, SEEK_SET);
        return static_cast<std::uint64_t>(end);
    }
    std::size_t Read(void* data, std::size_t size) override
    {
        return std::fread(data, 1, size, file_);
    }
    bool Flush() override { return std::fflush(file_) == 0; }

private:
    std::FILE* file_;
};

class MemoryStream : public OutputStream {
public:
    explicit MemoryStream(std::shared_ptr<std::vector<std::uint8_t>> target)
        : target_(std::move(target))
    {
        target_->clear();
    }
    bool Write(const void* data, std::size_t size) override
    {
        try {
            if (position_ + size > target_->size())
                target_->resize(position_ + size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (size)
            std::memcpy(target_->data() + position_, data, size);
        position_ += size;
        return true;
    }
    bool Seek(std::uint64_t position) override
    {
        position_ = static_cast<std::size_t>(position);
        return true;
    }
    std::uint64_t Tell() const override { return position_; }
    std::uint64_t Size() const override { return target_->size(); }
    std::size_t Read(void* data, std::size_t size) override
    {
        if (position_ >= target_->size())
            return 0;
        std::size_t n = std::min(size, target_->size() - position_);
        std::memcpy(data, target_->data() + position_, n);
        position_ += n;
        return n;
    }
    bool Flush() override { return true; }

private:
    std::shared_ptr<std::vector<std::uint8_t>> target_;
    std::size_t position_ = 0;
};

} // namespace

HRESULT CreateFileStream(const std::filesystem::path& path, std::unique_ptr<OutputStream>& stream)
{
    stream.reset();
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (!file)
        return ErrnoResult(errno);
    stream = std::make_unique<FileStream>(file);
    return S_OK;
}

std::unique_ptr<OutputStream> CreateMemoryStream(std::shared_ptr<std::vector<std::uint8_t>> target)
{
    return std::make_unique<MemoryStream>(std::move(target));
}

// ---- Encoding --------------------------------------------------------------------------

HRESULT EncoderOptions::Write(const std::string& name, const PropVariant& value)
{
    if (name == "ImageQuality" && container_ == Container::Jpeg) {
        if (value.Type() != VT_R4 || !(value.AsReal() >= 0.0 && value.AsReal() <= 1.0))
            return E_INVALIDARG;
        quality_ = static_cast<float>(value.AsReal());
        return S_OK;
    }
    if (name == "TiffCompressionMethod" && container_ == Container::Tiff) {
        if (value.Type() != VT_UI1 || value.AsUInt() > TiffCompressionLZWHDifferencing)
            return E_INVALIDARG;
        tiffCompression_ = static_cast<std::uint8_t>(value.AsUInt());
        return S_OK;
    }
    return WINCODEC_ERR_PROPERTYNOTFOUND;
}

HRESULT CreateEncoder(Container container, std::unique_ptr<ImageEncoder>& encoder)
{
    switch (container) {
    case Container::Bmp: encoder = NewBmpEncoder(); return S_OK;
    case Container::Jpeg: encoder = NewJpegEncoder(); return S_OK;
    case Container::Png: encoder = NewPngEncoder(); return S_OK;
    case Container::Tiff: encoder = NewTiffEncoder(); return S_OK;
    }
    return WINCODEC_ERR_COMPONENTNOTFOUND;
}

HRESULT EncoderBase::Initialize(std::unique_ptr<OutputStream> stream)
{
    if (!stream)
        return E_INVALIDARG;
    if (stream_)
        return WINCODEC_ERR_WRONGSTATE;
    stream_ = std::move(stream);
    return S_OK;
}

HRESULT EncoderBase::CreateNewFrame(std::unique_ptr<FrameEncoder>& frame,
                                    std::unique_ptr<EncoderOptions>& options)
{
    if (!stream_)
        return WINCODEC_ERR_NOTINITIALIZED;
    if (frameCreated_)
        return WINCODEC_ERR_WRONGSTATE; // one frame per file
    frame = NewFrame(*stream_);
    options = std::make_unique<EncoderOptions>(GetContainer());
    frameCreated_ = true;
    return S_OK;
}

HRESULT EncoderBase::Commit()
{
    if (!stream_ || !frameCreated_ || committed_)
        return WINCODEC_ERR_WRONGSTATE;
    committed_ = true;
    return stream_->Flush() ? S_OK : WINCODEC_ERR_STREAMREAD;
}

HRESULT FrameEncoderBase::Initialize(const EncoderOptions* options)
{
    if (initialized_)
        return WINCODEC_ERR_WRONGSTATE;
    if (options) {
        quality_ = options->ImageQuality();
        tiffCompression_ = options->TiffCompressionMethod();
    }
    initialized_ = true;
    return S_OK;
}

HRESULT FrameEncoderBase::SetSize(std::uint32_t width, std::uint32_t height)
{
    if (!initialized_ || begun_)
        return WINCODEC_ERR_WRONGSTATE;
    if (width == 0 || height == 0 || width > 0x7FFFFFFF / 16 || height > 0x7FFFFFFF / 16)
        return E_INVALIDARG;
    width_ = width;
    height_ = height;
    return S_OK;
}

HRESULT FrameEncoderBase::SetResolution(double dpiX, double dpiY)
{
    if (!initialized_ || begun_)
        return WINCODEC_ERR_WRONGSTATE;
    if (!(dpiX > 0.0) || !(dpiY > 0.0))
        return E_INVALIDARG;
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    return S_OK;
}

HRESULT FrameEncoderBase::SetPixelLayout(PixelFormat& layout)
{
    if (!initialized_ || begun_)
        return WINCODEC_ERR_WRONGSTATE;
    layout = ChooseLayout(layout);
    format_ = layout;
    return layout == PixelFormat::Null ? WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT : S_OK;
}

HRESULT FrameEncoderBase::SetColorProfile(const std::vector<std::uint8_t>& icc)
{
    if (!initialized_ || begun_)
        return WINCODEC_ERR_WRONGSTATE;
    if (container_ == Container::Bmp)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    if (icc.size() < 128)
        return E_INVALIDARG; // shorter than an ICC header
    icc_ = icc;
    return S_OK;
}

HRESULT FrameEncoder::SetJpegExtras(const JpegExtras&)
{
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

HRESULT FrameEncoder::SetColorContext(const ColorContext& context)
{
    platform::ColorContextType type;
    if (Failed(context.GetType(type)) || type != platform::ColorContextType::Profile)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    std::uint32_t size = 0;
    HRESULT hr = context.GetProfileBytes(0, nullptr, size);
    if (Failed(hr))
        return hr;
    std::vector<std::uint8_t> icc(size);
    hr = context.GetProfileBytes(size, icc.data(), size);
    return Failed(hr) ? hr : SetColorProfile(icc);
}

HRESULT FrameEncoderBase::SetThumbnail(FrameDecoder& thumbnail)
{
    if (!initialized_ || begun_)
        return WINCODEC_ERR_WRONGSTATE;
    if (!TakesThumbnail())
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    std::uint32_t w = thumbnail.Width(), h = thumbnail.Height();
    PixelFormat in = thumbnail.Format();
    if (in != PixelFormat::Format24bppBGR && in != PixelFormat::Format24bppRGB && in != PixelFormat::Format8bppGray)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (w == 0 || h == 0 || w > 65535 || h > 65535)
        return E_INVALIDARG;
    std::vector<std::uint8_t> source(RowBytes(in, w) * h);
    HRESULT hr = thumbnail.CopyPixels(nullptr, static_cast<std::uint32_t>(RowBytes(in, w)),
                                      static_cast<std::uint32_t>(source.size()), source.data());
    if (Failed(hr))
        return hr;
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
        std::uint8_t* d = &bgr[i * 3];
        if (in == PixelFormat::Format8bppGray) {
            d[0] = d[1] = d[2] = source[i];
        } else if (in == PixelFormat::Format24bppRGB) {
            d[0] = source[i * 3 + 2]; d[1] = source[i * 3 + 1]; d[2] = source[i * 3];
        } else {
            std::memcpy(d, &source[i * 3], 3);
        }
    }
    thumbnailPixels_ = std::move(bgr);
    thumbnailWidth_ = w;
    thumbnailHeight_ = h;
    thumbnailJpeg_ = thumbnail.JpegBytes();
    return S_OK;
}

HRESULT FrameEncoderBase::SetMetadata(const MetadataBlocks& blocks)
{
    if (!initialized_ || begun_)
        return WINCODEC_ERR_WRONGSTATE;
    if (!TakesMetadata())
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    metadata_ = blocks;
    return S_OK;
}

HRESULT FrameEncoderBase::WritePixels(std::uint32_t lineCount, std::uint32_t stride,
                                      std::size_t bufferSize, const std::uint8_t* pixels)
{
    if (!initialized_ || committed_ || failed_ || width_ == 0 || format_ == PixelFormat::Null)
        return WINCODEC_ERR_WRONGSTATE;
    if (lineCount == 0)
        return S_OK;
    if (!pixels || !BufferHolds(stride, bufferSize, lineCount, RowBytes(format_, width_)))
        return E_INVALIDARG;
    if (lineCount > height_ - rowsWritten_)
        return WINCODEC_ERR_VALUEOUTOFRANGE; // more rows than the frame has
    if (!begun_) {
        HRESULT hr = BeginRows();
        if (Failed(hr)) {
            failed_ = true;
            return hr;
        }
        begun_ = true;
    }
    HRESULT hr = WriteRows(lineCount, stride, pixels);
    if (Failed(hr)) {
        failed_ = true;
        return hr;
    }
    rowsWritten_ += lineCount;
    return S_OK;
}

HRESULT FrameEncoderBase::Commit()
{
    if (!begun_ || committed_ || failed_ || rowsWritten_ != height_)
        return WINCODEC_ERR_WRONGSTATE;
    HRESULT hr = Finish();
    if (Failed(hr)) {
        failed_ = true;
        return hr;
    }
    committed_ = true;
    return S_OK;
}

} // namespace platform::codecs
