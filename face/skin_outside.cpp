#include "face/skin_outside.h"

#include <algorithm>
#include <cstring>

#include "foundation/tile_runner.h"

namespace ImageProcess {

namespace {

// Calls `part(y, from, to)` for the columns of each row of the strip that lie outside the box.
template <typename Part>
void ForOutside(const IntRect& strip, const IntRect& box, Part part)
{
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        if (y < box.top || y >= box.bottom || box.IsEmpty()) {
            part(y, strip.left, strip.right);
            continue;
        }
        const std::int32_t leftEnd = std::min(strip.right, box.left), rightStart = std::max(strip.left, box.right);
        if (strip.left < leftEnd)
            part(y, strip.left, leftEnd);
        if (rightStart < strip.right)
            part(y, rightStart, strip.right);
    }
}

bool CopyWorker(std::int32_t, TILE_JOB2* tile, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
                std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t strideB, unsigned char* pixelsB, std::int32_t, std::int32_t, void* userData,
                const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    ForOutside(tile->strip, *static_cast<const IntRect*>(userData), [&](std::int32_t y, std::int32_t from, std::int32_t to) {
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(from) * bytesPerPixel,
                    pixelsB + static_cast<std::ptrdiff_t>(y) * strideB + static_cast<std::ptrdiff_t>(from) * bytesPerPixel,
                    static_cast<std::size_t>(to - from) * static_cast<std::size_t>(bytesPerPixel));
    });
    return true;
}

bool ZeroWorker(std::int32_t, TILE_JOB* tile, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
                std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
                std::int32_t, TileProgressCallback)
{
    ForOutside(tile->strip, *static_cast<const IntRect*>(userData), [&](std::int32_t y, std::int32_t from, std::int32_t to) {
        std::memset(pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(from) * bytesPerPixel,
                    0, static_cast<std::size_t>(to - from) * static_cast<std::size_t>(bytesPerPixel));
    });
    return true;
}

} // namespace

bool CopyOutsideBox(CImageDataInfo& destination, const CImageDataInfo& source, const IntRect& box)
{
    if (destination.width > source.width || destination.height > source.height ||
        destination.channels != source.channels || destination.bytesPerChannel != source.bytesPerChannel)
        return false;
    IntRect cut = box; // userData is read-only during the run
    return RunTiled2(CopyWorker, true, destination, source, 0, 0, &cut, nullptr, 0, 0, nullptr);
}

bool ZeroOutsideBox(CImageDataInfo& image, const IntRect& box)
{
    IntRect cut = box;
    return RunTiled(ZeroWorker, true, image, &cut, nullptr, nullptr);
}

} // namespace ImageProcess
