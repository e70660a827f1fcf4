#include "imageprocess/gaussian_blur.h"

#include <cmath>
#include <cstdint>

#include "foundation/diagnostics.h"
#include "imageprocess/recursive_gaussian.h"

namespace ImageProcess {

bool FastGaussianBlurImage(const CImageDataInfo& source, CImageDataInfo& destination, std::int32_t x, std::int32_t y,
                           double radius, TileProgressCallback progress)
{
    if (source.channels == 1 || source.channels == 3 || source.channels == 4)
        return OFGBImage(destination, source, x, y, static_cast<float>(radius), progress);
    CFunctionTimeCost timing("ImageProcess::FastGaussianBlurImage");
    return false;
}

bool FastGaussianBlurRegion(const CSelectedRegion& source, CSelectedRegion& output, double radius, bool grow)
{
    CFunctionTimeCost timing("ImageProcess::FastGaussianBlurRegion");
    if (grow) {
        // Radii this large cannot come from a face; the border alone would not fit in memory.
        if (!(radius >= 0.0) || radius > 1.0e6)
            return false;
        const auto g = static_cast<std::int32_t>(std::ceil(radius));
        // The grown box in 64 bits: a region near the edge of the coordinate range cannot grow.
        const std::int64_t left = std::int64_t{source.x} - g;
        const std::int64_t top = std::int64_t{source.y} - g;
        const std::int64_t width = std::int64_t{source.mask.width} + 2 * g;
        const std::int64_t height = std::int64_t{source.mask.height} + 2 * g;
        if (left < INT32_MIN || top < INT32_MIN || width > INT32_MAX || height > INT32_MAX)
            return false;
        CSelectedRegion grown;
        if (!grown.Create(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                          static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0))
            return false;
        // Not checked: an empty source mask leaves the grown mask all zero, which still blurs.
        source.mask.CopyRect(grown.mask, g, g, 0, 0, source.mask.width, source.mask.height);
        return FastGaussianBlurRegion(grown, output, radius, false);
    }

    CSelectedRegionMask blurred;
    blurred.NewMask(source.mask.width, source.mask.height);
    if (!FastGaussianBlurImage(source.mask, blurred, 0, 0, radius, nullptr) || !blurred.IsValid(true))
        return false;
    output.x = source.x;
    output.y = source.y;
    output.mask.Swap(blurred);
    return true;
}

} // namespace ImageProcess

bool CSelectedRegion::FastGaussianBlur(double radius, bool grow)
{
    CSelectedRegion copy;
    copy.x = x;
    copy.y = y;
    copy.mask = mask;
    return ImageProcess::FastGaussianBlurRegion(copy, *this, radius, grow);
}
