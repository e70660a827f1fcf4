#include "imageprocess/copy_kernels.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "foundation/image_data_info.h"
#include "foundation/pixel_sampling.h"
#include "foundation/selected_region.h"
#include "imageprocess/buffer_rows.h"
#include "platform/parallel/parallel_for.h"

namespace ImageProcess {
namespace {

// A rectangle in 64 bits, so that positions near the int32 limits cannot overflow.
struct Box {
    std::int64_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    Box Cut(const Box& o) const
    {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    Box Moved(std::int64_t x, std::int64_t y) const { return {left + x, top + y, right + x, bottom + y}; }
};


// Whether a copy is large enough to share among threads (`leastBytes` of rows at least), with
// the rows it reads and writes in separate memory (a copy within one image stays row by row,
// in order).
template <typename SourceRows, typename DestinationRows>
bool LargeSeparateCopy(const SourceRows& source, const DestinationRows& destination, const Box& a,
                       std::int64_t shiftY, std::size_t rowBytes, std::size_t leastBytes)
{
    const auto rows = static_cast<std::size_t>(a.bottom - a.top);
    if (rows < 2 || rowBytes * rows < leastBytes)
        return false;
    // The memory from the lower of the first and last rows to the end of the higher one.
    const auto span = [](const unsigned char* p, const unsigned char* q, std::ptrdiff_t stride) {
        return std::pair{std::min(p, q, std::less<>{}), std::max(p, q, std::less<>{}) + (stride < 0 ? -stride : stride)};
    };
    const auto [s0, s1] = span(source.Row(a.top + shiftY), source.Row(a.bottom - 1 + shiftY), source.stride);
    const auto [d0, d1] = span(destination.Row(a.top), destination.Row(a.bottom - 1), destination.stride);
    return !std::less<>{}(d0, s1) || !std::less<>{}(s0, d1);
}

template <typename Sample>
void BlendSamples(Sample* to, const Sample* from, int channels, std::uint32_t m)
{
    // Two channels (grey and alpha) are rare here; BlendPixel touches three or four only, so
    // they are mixed sample by sample with the same formula.
    if (channels == 2) {
        for (int c = 0; c < 2; ++c)
            to[c] = static_cast<Sample>((m * from[c] + (65535u - m) * to[c] + 32767u) / 65535u);
        return;
    }
    if constexpr (sizeof(Sample) == 1)
        BlendPixel8(to, from, channels, m);
    else if constexpr (sizeof(Sample) == 2)
        BlendPixel16(to, from, channels, m);
}

template <typename Sample>
bool CopyRect(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels, std::int32_t sourceStride,
              const unsigned char* sourcePixels, std::int32_t destinationWidth, std::int32_t destinationHeight,
              std::int32_t destinationStride, unsigned char* destinationPixels, std::int32_t dx, std::int32_t dy,
              std::int32_t sx, std::int32_t sy, std::int32_t width, std::int32_t height,
              const CSelectedRegion* region, bool regionInDestination, bool useRegion)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || channels < 1 || channels > 4 || sourceStride == 0 ||
        sourcePixels == nullptr || destinationWidth <= 0 || destinationHeight <= 0 || destinationStride == 0 ||
        destinationPixels == nullptr || width <= 0 || height <= 0)
        return false;
    if (!useRegion)
        region = nullptr;
    if (region != nullptr &&
        (!region->IsValid() || region->mask.channels != 1 || region->mask.bytesPerChannel != 2))
        return false;

    // The destination rectangle, cut to the destination, then to what the source has.
    Box a = Box{dx, dy, std::int64_t{dx} + width, std::int64_t{dy} + height}.Cut({0, 0, destinationWidth, destinationHeight});
    if (a.Empty())
        return true;
    const std::int64_t shiftX = std::int64_t{sx} - dx, shiftY = std::int64_t{sy} - dy;
    Box b = a.Moved(shiftX, shiftY).Cut({0, 0, sourceWidth, sourceHeight});
    if (b.Empty())
        return true;

    Box regionBox{};
    if (region != nullptr) {
        regionBox = {region->x, region->y, std::int64_t{region->x} + region->mask.width,
                     std::int64_t{region->y} + region->mask.height};
        // Pixels outside the mask are left alone, so only the part under the mask is visited.
        b = regionInDestination ? b.Cut(regionBox.Moved(shiftX, shiftY)) : b.Cut(regionBox);
        if (b.Empty())
            return true;
    }
    a = b.Moved(-shiftX, -shiftY);

    const size_t pixelBytes = sizeof(Sample) * static_cast<size_t>(channels);
    const size_t rowBytes = pixelBytes * static_cast<size_t>(a.right - a.left);
    const auto sourceRows = MakeBufferRows(sourcePixels, sourceHeight, sourceStride);
    const auto destinationRows = MakeBufferRows(destinationPixels, destinationHeight, destinationStride);
    // Rows [first, last) of the destination rectangle.
    const auto copyRows = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t y = first; y < last; ++y) {
            unsigned char* to = destinationRows.Row(y) +
                                static_cast<std::ptrdiff_t>(a.left) * static_cast<std::ptrdiff_t>(pixelBytes);
            const unsigned char* from = sourceRows.Row(y + shiftY) + static_cast<std::ptrdiff_t>(a.left + shiftX) *
                                                                         static_cast<std::ptrdiff_t>(pixelBytes);
            if (region == nullptr) {
                std::memmove(to, from, rowBytes);
                continue;
            }
            // The mask row and column of the first pixel, in whichever image the region lies.
            const std::int64_t maskRow = (regionInDestination ? y : y + shiftY) - regionBox.top;
            const std::int64_t maskColumn = (regionInDestination ? a.left : a.left + shiftX) - regionBox.left;
            const auto* mask = reinterpret_cast<const std::uint16_t*>(
                                   region->mask.GetData() + static_cast<std::ptrdiff_t>(maskRow) * region->mask.stride) +
                               maskColumn;
            for (std::int64_t x = 0; x < a.right - a.left; ++x, to += pixelBytes, from += pixelBytes) {
                const std::uint32_t m = mask[x];
                if (m == 0)
                    continue;
                if (m >= 65535)
                    std::memcpy(to, from, pixelBytes);
                else
                    BlendSamples(reinterpret_cast<Sample*>(to), reinterpret_cast<const Sample*>(from), channels, m);
            }
        }
    };
    // One thread alone cannot keep the memory busy with a large copy; a blend costs several
    // times a plain copy a byte, so masked copies are shared out from a smaller size.
    const std::size_t leastBytes = region == nullptr ? std::size_t{8} << 20 : std::size_t{1} << 20;
    if (LargeSeparateCopy(sourceRows, destinationRows, a, shiftY, rowBytes, leastBytes)) {
        // Rows in bands on the shared worker pool, each band writing only its own rows.
        const std::int64_t rows = a.bottom - a.top;
        const std::int64_t bands = std::min<std::int64_t>(rows, 64);
        platform::ParallelFor(0, static_cast<std::size_t>(bands), [&](std::size_t band) {
            const auto k = static_cast<std::int64_t>(band);
            copyRows(a.top + rows * k / bands, a.top + rows * (k + 1) / bands);
        });
        return true;
    }
    copyRows(a.top, a.bottom);
    return true;
}

} // namespace

bool CopyConvertRect8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t destinationWidth,
                      std::int32_t destinationHeight, std::int32_t destinationStride, unsigned char* destinationPixels,
                      std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t width,
                      std::int32_t height, const CSelectedRegion* region, bool regionInDestination)
{
    return CopyRect<std::uint8_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, destinationWidth,
                                  destinationHeight, destinationStride, destinationPixels, dx, dy, sx, sy, width,
                                  height, region, regionInDestination, true);
}

bool CopyConvertRect16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                       std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t destinationWidth,
                       std::int32_t destinationHeight, std::int32_t destinationStride,
                       unsigned char* destinationPixels, std::int32_t dx, std::int32_t dy, std::int32_t sx,
                       std::int32_t sy, std::int32_t width, std::int32_t height, const CSelectedRegion* region,
                       bool regionInDestination)
{
    return CopyRect<std::uint16_t>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, destinationWidth,
                                   destinationHeight, destinationStride, destinationPixels, dx, dy, sx, sy, width,
                                   height, region, regionInDestination, true);
}

bool CopyConvertRectFloat(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                          std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t destinationWidth,
                          std::int32_t destinationHeight, std::int32_t destinationStride,
                          unsigned char* destinationPixels, std::int32_t dx, std::int32_t dy, std::int32_t sx,
                          std::int32_t sy, std::int32_t width, std::int32_t height, const CSelectedRegion* region,
                          bool regionInDestination)
{
    return CopyRect<float>(sourceWidth, sourceHeight, channels, sourceStride, sourcePixels, destinationWidth,
                           destinationHeight, destinationStride, destinationPixels, dx, dy, sx, sy, width, height,
                           region, regionInDestination, false);
}

} // namespace ImageProcess

bool CImageDataInfo::CopyRect(CImageDataInfo& destination, std::int32_t dx, std::int32_t dy, std::int32_t sx,
                              std::int32_t sy, std::int32_t width, std::int32_t height) const
{
    // The kernels size rows by this image's pixels; a destination of another format would be
    // written past its rows.
    if (destination.channels != channels || destination.bytesPerChannel != bytesPerChannel ||
        (bytesPerChannel != 1 && bytesPerChannel != 2 && bytesPerChannel != 4))
        return false;
    const auto kernel = bytesPerChannel == 1   ? ImageProcess::CopyConvertRect8
                        : bytesPerChannel == 2 ? ImageProcess::CopyConvertRect16
                                               : ImageProcess::CopyConvertRectFloat;
    return kernel(this->width, this->height, channels, stride, GetData(), destination.width, destination.height,
                  destination.stride, destination.GetData(), dx, dy, sx, sy, width, height, nullptr, true);
}

void CImageDataInfo::CopyMasked(CImageDataInfo& destination, std::int32_t width, std::int32_t height,
                                const CSelectedRegion& region) const
{
    // Blending is defined for 8- and 16-bit samples only; other formats copy nothing.
    if (destination.channels != channels || destination.bytesPerChannel != bytesPerChannel ||
        (bytesPerChannel != 1 && bytesPerChannel != 2))
        return;
    const auto kernel = bytesPerChannel == 2 ? ImageProcess::CopyConvertRect16 : ImageProcess::CopyConvertRect8;
    kernel(this->width, this->height, channels, stride, GetData(), destination.width, destination.height,
           destination.stride, destination.GetData(), 0, 0, 0, 0, width, height, &region, false);
}
