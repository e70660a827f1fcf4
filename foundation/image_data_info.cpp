#include "foundation/image_data_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "foundation/blob_fields.h"
#include "foundation/diagnostics.h"
#include "platform/system/processor.h"

namespace {

constexpr std::size_t kImgHeaderSize = 31;
constexpr std::int32_t kImgRowAlignment = 32;

bool IsImageChannelCount(std::int32_t channels) { return channels == 1 || channels == 3 || channels == 4; }

} // namespace

// A pixel block held by images sharing it; the last to let go frees it.
struct CImageDataInfo::SharedBlock {
    unsigned char* pixels = nullptr;

    SharedBlock() = default;
    ~SharedBlock() { AlignedFree64(pixels); }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
};

std::uint64_t AlignedStride(std::uint64_t bytesPerPixel, std::uint64_t width)
{
    if (bytesPerPixel == 0 || width == 0 || bytesPerPixel > (std::uint64_t{1} << 20) ||
        width > (std::uint64_t{1} << 40))
        return 0;
    return (bytesPerPixel * (width - 1) + 32 + 31) & ~std::uint64_t{31};
}

WICPixelFormatGUID GetWICPixelFormat(int channels, int bytesPerChannel)
{
    switch (channels * 10 + bytesPerChannel) {
    case 11: return GUID_WICPixelFormat8bppGray;
    case 12: return GUID_WICPixelFormat16bppGray;
    case 14: return GUID_WICPixelFormat32bppGrayFloat;
    case 31: return GUID_WICPixelFormat24bppBGR;
    case 32: return GUID_WICPixelFormat48bppBGR;
    case 34: return GUID_WICPixelFormat96bppRGBFloat;
    case 41: return GUID_WICPixelFormat32bppPBGRA;
    case 42: return GUID_WICPixelFormat64bppPBGRA;
    case 44: return GUID_WICPixelFormat128bppPRGBAFloat;
    default: return GUID_WICPixelFormatNull;
    }
}

CImageDataInfo::CImageDataInfo(std::int32_t width_, std::int32_t height_, std::int32_t channels_,
                               std::int32_t bytesPerChannel_, std::uint32_t storageMode_)
    : storageMode(storageMode_)
{
    if (!New(width_, height_, channels_, bytesPerChannel_))
        Empty();
}

CImageDataInfo::CImageDataInfo(std::int32_t width_, std::int32_t height_, const CImageDataInfo& format)
    : storageMode(format.storageMode)
{
    if (!New(width_, height_, format.channels, format.bytesPerChannel))
        Empty();
}

CImageDataInfo::~CImageDataInfo() { FreeData(); }

CImageDataInfo::CImageDataInfo(CImageDataInfo&& other) noexcept { Swap(other); }

CImageDataInfo& CImageDataInfo::operator=(CImageDataInfo&& other) noexcept
{
    if (this != &other) {
        Empty();
        Swap(other);
    }
    return *this;
}

void CImageDataInfo::ZeroHeader()
{
    width = 0;
    height = 0;
    channels = 0;
    bytesPerChannel = 0;
    stride = 0;
}

void CImageDataInfo::Empty()
{
    ZeroHeader();
    FreeData();
    bitmap.Release();
}

void CImageDataInfo::FreeData()
{
    if (sharedBlock) {
        buffer.disown();
        sharedBlock.reset();
    }
    if (storageMode == 1)
        lock.Release();
    else
        buffer.clear();
}

void CImageDataInfo::PrepareData()
{
    if (!bitmap) {
        FreeData();
        return;
    }
    if (lock)
        return;
    const HRESULT hr = bitmap.LockRect(lock);
    if (Failed(hr))
        ThrowWICFailure("CImageDataInfo::PrepareData", hr, "CWICBitmap::LockRect");
}

void CImageDataInfo::UpdateHeaderFromBitmap()
{
    if (!bitmap) {
        ZeroHeader();
        return;
    }
    width = static_cast<std::int32_t>(bitmap.width);
    height = static_cast<std::int32_t>(bitmap.height);
    channels = static_cast<std::int32_t>(bitmap.channelCount);
    const auto bytesPerPixel = static_cast<std::uint8_t>(bitmap.bitsPerPixel / 8);
    bytesPerChannel = bitmap.channelCount == 0 ? 0 : static_cast<std::int32_t>(bytesPerPixel / bitmap.channelCount);
    stride = static_cast<std::int32_t>(bitmap.stride);
}

bool CImageDataInfo::HasStorage() const
{
    if (storageMode == 1)
        return static_cast<bool>(bitmap);
    return !buffer.empty();
}

bool CImageDataInfo::New(std::int32_t width_, std::int32_t height_, std::int32_t channels_,
                         std::int32_t bytesPerChannel_)
{
    CFunctionTimeCost timing("CImageDataInfo::New");
    if (width_ <= 0 || height_ <= 0 || !IsImageChannelCount(channels_) || bytesPerChannel_ <= 0)
        return false;
    if (width == width_ && height == height_ && channels == channels_ && bytesPerChannel == bytesPerChannel_ &&
        IsValid(false) && HasStorage()) {
        if (storageMode == 1) {
            PrepareData();
        } else if (!OwnStorage()) {
            Empty();
            return false;
        }
        return true;
    }

    Empty();
    if (storageMode == 1) {
        if (Failed(bitmap.Create(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_),
                                 GetWICPixelFormat(channels_, bytesPerChannel_))))
            return false;
        PrepareData();
        UpdateHeaderFromBitmap();
        return true;
    }
    const std::uint64_t rowBytes = AlignedStride(static_cast<std::uint64_t>(channels_) * bytesPerChannel_,
                                                 static_cast<std::uint64_t>(width_));
    if (rowBytes == 0 || rowBytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    // The storage size is a 32-bit quantity wherever images are stored or exchanged.
    const std::uint64_t total = rowBytes * static_cast<std::uint64_t>(height_);
    if (total >= kMaxImageStorage)
        return false;
    if (!buffer.resize(static_cast<std::size_t>(total)))
        return false;
    width = width_;
    height = height_;
    channels = channels_;
    bytesPerChannel = bytesPerChannel_;
    stride = static_cast<std::int32_t>(rowBytes);
    return true;
}

bool CImageDataInfo::NewMask(std::int32_t width_, std::int32_t height_)
{
    if (!New(width_, height_, 1, 2))
        return false;
    std::memset(GetData(), 0, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    return true;
}

unsigned char* CImageDataInfo::GetData() { return storageMode == 1 ? lock.data : buffer.data(); }

const unsigned char* CImageDataInfo::GetData() const { return storageMode == 1 ? lock.data : buffer.data(); }

bool CImageDataInfo::IsValid(bool withData) const
{
    if (width <= 0 || height <= 0 || bytesPerChannel <= 0 || stride <= 0 || !IsImageChannelCount(channels))
        return false;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(channels) *
                                   static_cast<std::uint64_t>(bytesPerChannel);
    if (static_cast<std::uint64_t>(stride) < rowBytes || stride % 32 != 0)
        return false;
    if (!withData)
        return true;
    // Storage that does not cover every row would let a kernel run past its end.
    const std::uint64_t needed = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height - 1) + rowBytes;
    if (storageMode == 1)
        return lock && lock.data != nullptr && lock.stride == static_cast<std::uint32_t>(stride) &&
               lock.bufferSize >= needed;
    return buffer.size() >= static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
}

CImageDataInfo& CImageDataInfo::operator=(const CImageDataInfo& source)
{
    CFunctionTimeCost timing("CImageDataInfo::operator =");
    if (this == &source || !source.IsValid(true))
        return *this;
    // Every pixel is overwritten: shared ones are let go rather than copied first.
    if (SharesStorage())
        FreeData();
    if (!New(source.width, source.height, source.channels, source.bytesPerChannel))
        return *this;
    const unsigned char* from = source.GetData();
    unsigned char* to = GetData();
    if (stride == source.stride) {
        std::memcpy(to, from, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    } else {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * channels * bytesPerChannel;
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(to + static_cast<std::size_t>(y) * stride, from + static_cast<std::size_t>(y) * source.stride,
                        rowBytes);
    }
    return *this;
}

void CImageDataInfo::Swap(CImageDataInfo& other)
{
    if (this == &other)
        return;
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(channels, other.channels);
    std::swap(bytesPerChannel, other.bytesPerChannel);
    std::swap(stride, other.stride);
    std::swap(storageMode, other.storageMode);
    buffer.swap(other.buffer);
    bitmap.Swap(other.bitmap);
    lock.Swap(other.lock);
    sharedBlock.swap(other.sharedBlock);
}

bool CImageDataInfo::ShareStorage(CImageDataInfo& source)
{
    if (this == &source)
        return source.IsValid(true);
    if (!source.IsValid(true))
        return false;
    if (storageMode == 1 || source.storageMode == 1) {
        *this = source;
        return IsValid(true);
    }
    if (sharedBlock && sharedBlock == source.sharedBlock)
        return true;
    if (!source.sharedBlock) {
        // The source's buffer stays as it is (its readers see nothing change); only who
        // frees the block does.
        std::shared_ptr<SharedBlock> block;
        try {
            block = std::make_shared<SharedBlock>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        block->pixels = source.buffer.data();
        source.sharedBlock = std::move(block);
    }
    Empty();
    width = source.width;
    height = source.height;
    channels = source.channels;
    bytesPerChannel = source.bytesPerChannel;
    stride = source.stride;
    buffer.adopt(source.buffer.data(), source.buffer.size());
    sharedBlock = source.sharedBlock;
    return true;
}

bool CImageDataInfo::OwnStorage()
{
    if (!sharedBlock)
        return true;
    if (sharedBlock.use_count() == 1) {
        // Every other holder has let go (each drops its alias first): the block is this
        // image's own again.
        sharedBlock->pixels = nullptr;
        sharedBlock.reset();
        return true;
    }
    sse_array<unsigned char> own;
    if (!own.resize(buffer.size()))
        return false;
    std::memcpy(own.data(), buffer.data(), buffer.size());
    // One exchange of two blocks of one size: a reader meanwhile sees one or the other, each
    // whole and alike.
    buffer.swap(own);
    own.disown();
    sharedBlock.reset();
    return true;
}

bool CImageDataInfo::SharesStorage() const { return sharedBlock && sharedBlock.use_count() > 1; }

const unsigned char* CImageDataInfo::GetPixelPtr(std::int32_t x, std::int32_t y) const
{
    if (!IsValid(true) || x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    const std::size_t pixelBytes = storageMode == 1 ? lock.bitsPerPixel / 8
                                                    : static_cast<std::size_t>(channels) * bytesPerChannel;
    return GetData() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
           static_cast<std::size_t>(x) * pixelBytes;
}

unsigned char* CImageDataInfo::GetPixelPtr(std::int32_t x, std::int32_t y)
{
    return const_cast<unsigned char*>(std::as_const(*this).GetPixelPtr(x, y));
}

bool CImageDataInfo::GetPixelColor(Vector3d& color, std::int32_t x, std::int32_t y) const
{
    const unsigned char* pixel = GetPixelPtr(x, y);
    if (pixel == nullptr)
        return false;
    auto sample = [&](int channel) -> double {
        if (bytesPerChannel == 2) {
            std::uint16_t value;
            std::memcpy(&value, pixel + 2 * channel, sizeof(value));
            return value / 65535.0;
        }
        if (bytesPerChannel == 4) {
            float value;
            std::memcpy(&value, pixel + 4 * channel, sizeof(value));
            return value;
        }
        return pixel[channel] / 255.0;
    };
    if (channels == 1) {
        color.x = color.y = color.z = sample(0);
    } else {
        color.x = sample(2);
        color.y = sample(1);
        color.z = sample(0);
    }
    return true;
}

std::uint32_t CImageDataInfo::GetBlobSize(bool withData) const
{
    if (!withData || !IsValid(true))
        return kImgHeaderSize;
    const std::uint64_t total = kImgHeaderSize + static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    return total < kMaxImageStorage ? static_cast<std::uint32_t>(total) : static_cast<std::uint32_t>(kImgHeaderSize);
}

void CImageDataInfo::WriteBlob(unsigned char* out) const
{
    const std::uint32_t total = GetBlobSize(true);
    out[0] = 'i';
    out[1] = 'm';
    out[2] = 'g';
    WriteBlobU32(out + 3, total);
    WriteBlobI32(out + 7, width);
    WriteBlobI32(out + 11, height);
    WriteBlobI32(out + 15, channels);
    WriteBlobI32(out + 19, bytesPerChannel);
    WriteBlobI32(out + 23, stride);
    WriteBlobI32(out + 27, kImgRowAlignment);
    if (total > kImgHeaderSize)
        std::memcpy(out + kImgHeaderSize, GetData(), total - kImgHeaderSize);
}

bool CImageDataInfo::LoadFromBlob(const unsigned char* bytes, std::size_t length)
{
    if (bytes == nullptr || length < kImgHeaderSize || length >= kMaxImageStorage)
        return false;
    if (bytes[0] != 'i' || bytes[1] != 'm' || bytes[2] != 'g' || ReadBlobU32(bytes + 3) != length)
        return false;
    const std::int32_t blobWidth = ReadBlobI32(bytes + 7);
    const std::int32_t blobHeight = ReadBlobI32(bytes + 11);
    const std::int32_t blobChannels = ReadBlobI32(bytes + 15);
    const std::int32_t blobBytesPerChannel = ReadBlobI32(bytes + 19);
    const std::int32_t blobStride = ReadBlobI32(bytes + 23);
    if (blobWidth <= 0 || blobHeight <= 0 || !IsImageChannelCount(blobChannels) || blobBytesPerChannel <= 0 ||
        ReadBlobI32(bytes + 27) != kImgRowAlignment)
        return false;
    // The rows are taken only when they are laid out exactly as this program lays out an
    // image of that size and format; all sizes are 64-bit, so no product can wrap.
    const std::uint64_t ruleStride =
        AlignedStride(static_cast<std::uint64_t>(blobChannels) * static_cast<std::uint64_t>(blobBytesPerChannel),
                      static_cast<std::uint64_t>(blobWidth));
    const std::uint64_t storedStride = blobStride < 0 ? -static_cast<std::int64_t>(blobStride) : blobStride;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(blobWidth) * static_cast<std::uint64_t>(blobChannels) *
                                   static_cast<std::uint64_t>(blobBytesPerChannel);
    if (ruleStride == 0 || storedStride != ruleStride || rowBytes > storedStride)
        return false;
    if (storedStride * static_cast<std::uint64_t>(blobHeight) != length - kImgHeaderSize)
        return false;

    CImageDataInfo loaded;
    loaded.storageMode = storageMode;
    if (!loaded.New(blobWidth, blobHeight, blobChannels, blobBytesPerChannel))
        return false;
    std::memcpy(loaded.GetData(), bytes + kImgHeaderSize, length - kImgHeaderSize);
    Empty();
    Swap(loaded);
    return true;
}

bool IntersectIntRect(IntRect& out, const IntRect& a, const IntRect& b)
{
    if (a.IsEmpty() || b.IsEmpty()) {
        out = IntRect{};
        return false;
    }
    const IntRect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                         std::min(a.bottom, b.bottom)};
    out = result;
    return !out.IsEmpty();
}

std::int32_t SplitImageIntoTiles(fast_array<IntRect, 1>& tiles, std::int32_t tileSide, std::int32_t width,
                                 std::int32_t height)
{
    if (width <= 0 || height <= 0) {
        tiles.resize(0);
        return 0;
    }
    std::int64_t tileWidth = width;
    std::int64_t tileHeight = height;
    const std::int64_t area = static_cast<std::int64_t>(tileSide) * tileSide;
    if (tileSide > 0 && area < static_cast<std::int64_t>(width) * height) {
        tileWidth = tileHeight = tileSide;
        const std::int32_t shortSide = std::min(width, height);
        if (shortSide < tileSide) {
            // Keep the tile's area: the short side whole, the long side longer.
            if (width <= height) {
                tileWidth = width;
                tileHeight = area / width;
            } else {
                tileHeight = height;
                tileWidth = area / height;
            }
        }
    }
    const std::int64_t columns = (width + tileWidth - 1) / tileWidth;
    const std::int64_t rows = (height + tileHeight - 1) / tileHeight;
    if (!tiles.resize(static_cast<std::size_t>(columns * rows)))
        return 0;
    const IntRect image{0, 0, width, height};
    std::size_t index = 0;
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < columns; ++c) {
            const std::int64_t left = c * tileWidth;
            const std::int64_t top = r * tileHeight;
            const IntRect tile{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                               static_cast<std::int32_t>(std::min<std::int64_t>(left + tileWidth, width)),
                               static_cast<std::int32_t>(std::min<std::int64_t>(top + tileHeight, height))};
            IntersectIntRect(tiles[index++], tile, image);
        }
    }
    return static_cast<std::int32_t>(columns * rows);
}

std::int32_t GetTileSizeForMemory(std::int32_t bytesPerPixel, std::int32_t copies)
{
    constexpr std::int32_t kSmallest = 512;
    platform::MemoryStatus status;
    if (!platform::GetMemoryStatus(status) || bytesPerPixel <= 0 || copies <= 0)
        return kSmallest;
    const double usable = 0.4 * static_cast<double>(std::min(status.availablePhysical, status.availableVirtual));
    if (!(usable > 0.0))
        return kSmallest;
    const double side = std::nearbyint(std::sqrt(usable / copies / bytesPerPixel));
    if (side >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::max(kSmallest, static_cast<std::int32_t>(side));
}
