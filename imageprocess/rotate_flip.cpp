#include "imageprocess/rotate_flip.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "foundation/aligned_array.h"
#include "foundation/image_data_info.h"
#include "foundation/pixel_move.h"
#include "imageprocess/buffer_rows.h"

namespace ImageProcess {
namespace {

std::atomic<BatchProgressFunction> batchProgress{nullptr};

// Handed to the tile runner by the half-turn kernels so that the last strip reports to the
// batch, whatever their caller wants.
void ForwardToBatch(std::uint32_t position, std::uint32_t range)
{
    if (const BatchProgressFunction report = batchProgress.load(std::memory_order_acquire))
        report(static_cast<std::int32_t>(position), static_cast<std::int32_t>(range));
}

using Rows = BufferRows<const unsigned char>;

// Quarter turns go through the strip in bands of destination rows and tiles of columns, so
// that the source rows a tile reads stay in the cache while the band walks across them.
constexpr int kBandRows = 16;
constexpr int kTileColumns = 64;

template <std::size_t P>
void Rotate90Strip(const TILE_JOB2& job, bool clockwise, std::size_t pixelBytes, TileProgressCallback progress)
{
    const std::size_t pixel = P != 0 ? P : pixelBytes;
    const Rows source = MakeBufferRows<const unsigned char>(job.pixelsB, job.heightB, job.strideB);
    const int width = job.width, height = job.height; // destination: source height × source width
    const int top = job.strip.top, bottom = job.strip.bottom;
    for (int band = top; band < bottom; band += kBandRows) {
        const int bandEnd = std::min(bottom, band + kBandRows);
        for (int tile = 0; tile < width; tile += kTileColumns) {
            const int tileEnd = std::min(width, tile + kTileColumns);
            // Destination column x reads source row width - 1 - x (clockwise) or x.
            const std::ptrdiff_t step = clockwise ? -source.stride : source.stride;
            const unsigned char* firstRow = source.Row(clockwise ? width - 1 - tile : tile);
            for (int y = band; y < bandEnd; ++y) {
                const int sourceColumn = clockwise ? y : height - 1 - y;
                unsigned char* to = job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride +
                                    static_cast<std::ptrdiff_t>(tile) * static_cast<std::ptrdiff_t>(pixel);
                const unsigned char* from = firstRow + static_cast<std::ptrdiff_t>(sourceColumn) * static_cast<std::ptrdiff_t>(pixel);
                for (int x = tile; x < tileEnd; ++x, to += pixel, from += step)
                    MovePixel(to, from, pixel);
            }
        }
        if (progress != nullptr)
            for (int y = band; y < bandEnd; ++y)
                progress(static_cast<std::uint32_t>(y - top), static_cast<std::uint32_t>(bottom - top));
    }
}

template <std::size_t P>
void Rotate180Strip(const TILE_JOB2& job, std::size_t pixelBytes, TileProgressCallback progress)
{
    const std::size_t pixel = P != 0 ? P : pixelBytes;
    const Rows source = MakeBufferRows<const unsigned char>(job.pixelsB, job.heightB, job.strideB);
    const int top = job.strip.top, bottom = job.strip.bottom;
    for (int y = top; y < bottom; ++y) {
        unsigned char* to = job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride;
        const unsigned char* from =
            source.Row(job.height - 1 - y) + static_cast<std::ptrdiff_t>(job.width - 1) * static_cast<std::ptrdiff_t>(pixel);
        MovePixels(to, static_cast<std::ptrdiff_t>(pixel), from, -static_cast<std::ptrdiff_t>(pixel),
                   static_cast<std::size_t>(job.width), pixel);
        if (progress != nullptr)
            progress(static_cast<std::uint32_t>(y - top), static_cast<std::uint32_t>(bottom - top));
    }
}

template <std::size_t P>
void FlipStrip(const TILE_JOB2& job, bool vertical, std::size_t pixelBytes, TileProgressCallback progress)
{
    const std::size_t pixel = P != 0 ? P : pixelBytes;
    const int top = job.strip.top, bottom = job.strip.bottom;
    for (int y = top; y < bottom; ++y) {
        unsigned char* to = job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride;
        if (vertical) {
            std::memcpy(to, job.pixelsB + static_cast<std::ptrdiff_t>(job.heightB - 1 - y) * job.strideB,
                        static_cast<std::size_t>(job.stride));
        } else {
            const unsigned char* from = job.pixelsB + static_cast<std::ptrdiff_t>(y) * job.strideB +
                                        static_cast<std::ptrdiff_t>(job.width - 1) * static_cast<std::ptrdiff_t>(pixel);
            MovePixels(to, static_cast<std::ptrdiff_t>(pixel), from, -static_cast<std::ptrdiff_t>(pixel),
                       static_cast<std::size_t>(job.width), pixel);
        }
        if (progress != nullptr)
            progress(static_cast<std::uint32_t>(y - top), static_cast<std::uint32_t>(bottom - top));
    }
}

// Runs a strip function with the pixel size as a constant for the sizes images have (8- and
// 16-bit samples, and float pixels handed to the 8-bit kernels as bytes).
template <template <std::size_t> class Strip, typename... Args>
void BySize(std::size_t pixelBytes, Args&&... args)
{
    switch (pixelBytes) {
    case 1: Strip<1>::Run(pixelBytes, args...); break;
    case 2: Strip<2>::Run(pixelBytes, args...); break;
    case 3: Strip<3>::Run(pixelBytes, args...); break;
    case 4: Strip<4>::Run(pixelBytes, args...); break;
    case 6: Strip<6>::Run(pixelBytes, args...); break;
    case 8: Strip<8>::Run(pixelBytes, args...); break;
    case 12: Strip<12>::Run(pixelBytes, args...); break;
    case 16: Strip<16>::Run(pixelBytes, args...); break;
    default: Strip<0>::Run(pixelBytes, args...); break;
    }
}

template <std::size_t P>
struct Rotate90Run {
    static void Run(std::size_t pixelBytes, const TILE_JOB2& job, bool clockwise, TileProgressCallback progress)
    {
        Rotate90Strip<P>(job, clockwise, pixelBytes, progress);
    }
};
template <std::size_t P>
struct Rotate180Run {
    static void Run(std::size_t pixelBytes, const TILE_JOB2& job, TileProgressCallback progress)
    {
        Rotate180Strip<P>(job, pixelBytes, progress);
    }
};
template <std::size_t P>
struct FlipRun {
    static void Run(std::size_t pixelBytes, const TILE_JOB2& job, bool vertical, TileProgressCallback progress)
    {
        FlipStrip<P>(job, vertical, pixelBytes, progress);
    }
};

// The destination stride of a turn: byte size / destination height, holding a row of the
// destination. Zero when the buffer does not fit.
std::int32_t DestinationStride(std::size_t bytes, std::int32_t width, std::int32_t height, std::size_t pixel)
{
    if (bytes == 0 || height <= 0 || bytes % static_cast<std::size_t>(height) != 0)
        return 0;
    const std::size_t stride = bytes / static_cast<std::size_t>(height);
    if (stride < pixel * static_cast<std::size_t>(width) ||
        stride > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(stride);
}

bool SourceFits(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                const unsigned char* pixels, std::size_t sampleBytes)
{
    return width > 0 && height > 0 && channels > 0 && pixels != nullptr && stride != 0 &&
           static_cast<std::uint64_t>(std::abs(std::int64_t{stride})) >=
               static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(channels) * sampleBytes;
}

template <typename Sample>
bool Rotate90(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels, std::int32_t sourceStride,
              const unsigned char* sourcePixels, unsigned char* destinationPixels, std::size_t destinationBytes,
              bool clockwise, TileProgressCallback progress)
{
    if (destinationPixels == nullptr ||
        !SourceFits(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, sizeof(Sample)))
        return false;
    const std::int32_t stride =
        DestinationStride(destinationBytes, sourceHeight, sourceWidth, sizeof(Sample) * static_cast<std::size_t>(channels));
    if (stride == 0)
        return false;
    const auto run = sizeof(Sample) == 2 ? RunTiled16x16 : RunTiled8x8;
    return run(sizeof(Sample) == 2 ? Rotate90Rows16 : Rotate90Rows8, true, sourceHeight, sourceWidth, channels, stride,
               destinationPixels, sourceWidth, sourceHeight, channels, sourceStride,
               const_cast<unsigned char*>(sourcePixels), 0, 0, &clockwise, nullptr, 0, 0, progress);
}

template <typename Sample>
bool Rotate180(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels, std::int32_t sourceStride,
               const unsigned char* sourcePixels, unsigned char* destinationPixels, std::size_t destinationBytes)
{
    if (destinationPixels == nullptr ||
        !SourceFits(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, sizeof(Sample)))
        return false;
    const std::int32_t stride =
        DestinationStride(destinationBytes, sourceWidth, sourceHeight, sizeof(Sample) * static_cast<std::size_t>(channels));
    if (stride == 0)
        return false;
    const auto run = sizeof(Sample) == 2 ? RunTiled16x16 : RunTiled8x8;
    return run(sizeof(Sample) == 2 ? Rotate180Rows16 : Rotate180Rows8, true, sourceWidth, sourceHeight, channels,
               stride, destinationPixels, sourceWidth, sourceHeight, channels, sourceStride,
               const_cast<unsigned char*>(sourcePixels), 0, 0, nullptr, nullptr, 0, 0, ForwardToBatch);
}

template <typename Sample>
bool Flip(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride, unsigned char* pixels,
          std::size_t byteSize, bool vertical, TileProgressCallback progress)
{
    if (!SourceFits(width, height, channels, stride, pixels, sizeof(Sample)))
        return false;
    // A bottom-up buffer mirrors exactly like a top-down one: the same bytes move.
    const std::int32_t rowBytes = stride < 0 ? -stride : stride;
    const std::size_t total = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    if (byteSize < total)
        return false;
    sse_array<unsigned char> scratch;
    if (!scratch.resize(total))
        return false;
    const auto run = sizeof(Sample) == 2 ? RunTiled16x16 : RunTiled8x8;
    if (!run(sizeof(Sample) == 2 ? FlipRows16 : FlipRows8, true, width, height, channels, rowBytes, scratch.data(),
             width, height, channels, rowBytes, pixels, 0, 0, &vertical, nullptr, 0, 0, progress))
        return false;
    std::memcpy(pixels, scratch.data(), total);
    return true;
}

} // namespace

void SetBatchProgressFunction(BatchProgressFunction function)
{
    batchProgress.store(function, std::memory_order_release);
}

#define MORVANE_ROTATE_WORKER_BODY(name, body)                                                                        \
    bool name(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,    \
              std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,    \
              unsigned char*, std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t,      \
              std::int32_t, TileProgressCallback progress)                                                           \
    {                                                                                                                 \
        const auto pixelBytes = static_cast<std::size_t>(bytesPerPixel);                                             \
        body;                                                                                                         \
        return true;                                                                                                  \
    }
MORVANE_ROTATE_WORKER_BODY(Rotate90Rows16, BySize<Rotate90Run>(pixelBytes, *job, *static_cast<bool*>(userData), progress))
MORVANE_ROTATE_WORKER_BODY(Rotate90Rows8, BySize<Rotate90Run>(pixelBytes, *job, *static_cast<bool*>(userData), progress))
MORVANE_ROTATE_WORKER_BODY(Rotate180Rows16, (void)userData; BySize<Rotate180Run>(pixelBytes, *job, progress))
MORVANE_ROTATE_WORKER_BODY(Rotate180Rows8, (void)userData; BySize<Rotate180Run>(pixelBytes, *job, progress))
MORVANE_ROTATE_WORKER_BODY(FlipRows16, BySize<FlipRun>(pixelBytes, *job, *static_cast<bool*>(userData), progress))
MORVANE_ROTATE_WORKER_BODY(FlipRows8, BySize<FlipRun>(pixelBytes, *job, *static_cast<bool*>(userData), progress))
#undef MORVANE_ROTATE_WORKER_BODY

bool RotateImage90_16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                      std::size_t destinationBytes, bool clockwise, TileProgressCallback progress)
{
    return Rotate90<std::uint16_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, destinationPixels,
                                   destinationBytes, clockwise, progress);
}

bool RotateImage90_8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                     std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                     std::size_t destinationBytes, bool clockwise, TileProgressCallback progress)
{
    return Rotate90<std::uint8_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, destinationPixels,
                                  destinationBytes, clockwise, progress);
}

bool RotateImage180_16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                       std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                       std::size_t destinationBytes)
{
    return Rotate180<std::uint16_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels,
                                    destinationPixels, destinationBytes);
}

bool RotateImage180_8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, unsigned char* destinationPixels,
                      std::size_t destinationBytes)
{
    return Rotate180<std::uint8_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, destinationPixels,
                                   destinationBytes);
}

bool FlipImage16(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                 unsigned char* pixels, std::size_t byteSize, bool vertical, TileProgressCallback progress)
{
    return Flip<std::uint16_t>(width, height, channels, stride, pixels, byteSize, vertical, progress);
}

bool FlipImage8(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                unsigned char* pixels, std::size_t byteSize, bool vertical, TileProgressCallback progress)
{
    return Flip<std::uint8_t>(width, height, channels, stride, pixels, byteSize, vertical, progress);
}

} // namespace ImageProcess

namespace {

// The image methods hand 2-byte samples to the 16-bit kernels and every other format to the
// 8-bit kernels as whole pixels of bytes, so float pixels move whole as well.
std::int32_t ByteChannels(const CImageDataInfo& image)
{
    return image.bytesPerChannel == 2 ? image.channels : image.channels * image.bytesPerChannel;
}

} // namespace

bool CImageDataInfo::Rotate90(CImageDataInfo& destination, bool clockwise, TileProgressCallback progress) const
{
    try {
        if (&destination == this || !IsValid(true) || !destination.New(height, width, channels, bytesPerChannel))
            return false;
        const auto kernel = bytesPerChannel == 2 ? ImageProcess::RotateImage90_16 : ImageProcess::RotateImage90_8;
        return kernel(width, height, ByteChannels(*this), stride, GetData(), destination.GetData(),
                      static_cast<std::size_t>(destination.stride) * static_cast<std::size_t>(destination.height),
                      clockwise, progress);
    } catch (...) {
        return false;
    }
}

bool CImageDataInfo::Rotate180(CImageDataInfo& destination) const
{
    try {
        if (&destination == this || !IsValid(true) || !destination.New(width, height, channels, bytesPerChannel))
            return false;
        const auto kernel = bytesPerChannel == 2 ? ImageProcess::RotateImage180_16 : ImageProcess::RotateImage180_8;
        return kernel(width, height, ByteChannels(*this), stride, GetData(), destination.GetData(),
                      static_cast<std::size_t>(destination.stride) * static_cast<std::size_t>(destination.height));
    } catch (...) {
        return false;
    }
}

bool CImageDataInfo::Flip(bool vertical, TileProgressCallback progress)
{
    if (!IsValid(true))
        return false;
    const auto kernel = bytesPerChannel == 2 ? ImageProcess::FlipImage16 : ImageProcess::FlipImage8;
    return kernel(width, height, ByteChannels(*this), stride, GetData(),
                  static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), vertical, progress);
}
