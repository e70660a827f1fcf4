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

struct AROUND_BOX {
    IntRect box;
    const CImageDataInfo* inside;
    bool inPlace; // the destination is the source: outside the box it holds the copy already
};

bool AroundWorker(std::int32_t, TILE_JOB2* tile, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
                  std::int32_t stride, unsigned char* pixels, std::int32_t widthB, std::int32_t heightB, std::int32_t,
                  std::int32_t, std::int32_t strideB, unsigned char* pixelsB, std::int32_t, std::int32_t,
                  void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& job = *static_cast<const AROUND_BOX*>(userData);
    IntRect strip = tile->strip;
    strip.right = std::min(strip.right, widthB);
    strip.bottom = std::min(strip.bottom, heightB);
    if (strip.IsEmpty())
        return true;
    const auto bytes = [&](std::int32_t pixelCount) {
        return static_cast<std::size_t>(pixelCount) * static_cast<std::size_t>(bytesPerPixel);
    };
    if (!job.inPlace)
        ForOutside(strip, job.box, [&](std::int32_t y, std::int32_t from, std::int32_t to) {
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + bytes(from),
                        pixelsB + static_cast<std::ptrdiff_t>(y) * strideB + bytes(from), bytes(to - from));
        });
    const IntRect& box = job.box;
    const std::int32_t from = std::max(strip.left, box.left), to = std::min(strip.right, box.right);
    if (from >= to)
        return true;
    const CImageDataInfo& inside = *job.inside;
    for (std::int32_t y = std::max(strip.top, box.top); y < std::min(strip.bottom, box.bottom); ++y)
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + bytes(from),
                    inside.GetData() + static_cast<std::ptrdiff_t>(y - box.top) * inside.stride + bytes(from - box.left),
                    bytes(to - from));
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
    if (destination.GetData() == source.GetData() && destination.stride == source.stride)
        return true;
    IntRect cut = box; // userData is read-only during the run
    return RunTiled2(CopyWorker, true, destination, source, 0, 0, &cut, nullptr, 0, 0, nullptr);
}

bool CopyAroundBox(CImageDataInfo& destination, const CImageDataInfo& source, const CImageDataInfo& inside,
                   const IntRect& box)
{
    if (destination.channels != source.channels || destination.bytesPerChannel != source.bytesPerChannel)
        return false;
    if (!box.IsEmpty() && (inside.width != box.Width() || inside.height != box.Height() ||
                           inside.channels != source.channels || inside.bytesPerChannel != source.bytesPerChannel))
        return false;
    AROUND_BOX job{box, &inside, destination.GetData() == source.GetData()};
    if (RunTiled2(AroundWorker, true, destination, source, 0, 0, &job, nullptr, 0, 0, nullptr))
        return true;
    return (job.inPlace || source.CopyRect(destination, 0, 0, 0, 0, source.width, source.height)) &&
           (box.IsEmpty() || inside.CopyRect(destination, box.left, box.top, 0, 0, box.Width(), box.Height()));
}

bool ZeroOutsideBox(CImageDataInfo& image, const IntRect& box)
{
    IntRect cut = box;
    return RunTiled(ZeroWorker, true, image, &cut, nullptr, nullptr);
}

} // namespace ImageProcess
